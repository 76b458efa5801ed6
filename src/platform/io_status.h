// The result of a platform operation: 0 or the errno of the failed call.
#pragma once

#include <string>

namespace tallier {

struct io_status {
  int error = 0;

  bool ok() const { return error == 0; }
  // The system's text for the error, as strerror gives it.
  std::string text() const;

  static io_status success() { return {}; }
  static io_status from_errno();
};

}  // namespace tallier

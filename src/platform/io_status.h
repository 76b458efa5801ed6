// The result of a platform operation: 0 or the errno of the failed call.
#pragma once

#include <string>

namespace tallier {

struct io_status {
  int error = 0;

  bool ok() const { return error == 0; }
  // The system's text for the error, as strerror gives it.
  std::string text() const;

  // A file to be read that exists but is no regular file (a directory, a
  // device, a pipe): reading it could block or never end.
  static constexpr int not_regular = -1;
  // A link that its target's owner did not make (see follow_links).
  static constexpr int untrusted_link = -2;
  // A file that the run itself must have written (a private file) and that
  // someone else could have: a link, no regular file, another user's, or
  // writable by others (see env::open_private).
  static constexpr int not_private = -3;

  static io_status success() { return {}; }
  static io_status from_errno();
};

}  // namespace tallier

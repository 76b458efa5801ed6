/*
 * Gives a status its text, answering the program's own negative codes before strerror, which knows
 * only errno values.
 */
#include "platform/io_status.h"

#include <cerrno>
#include <cstring>

namespace tallier {

std::string io_status::text() const {
  if (error == not_regular) return "Not a regular file";
  if (error == untrusted_link) return "Link not made by the owner of its file";
  if (error == not_private) return "Not a file of this user alone";
  return std::strerror(error);
}

// Call it before another call can overwrite errno.
io_status io_status::from_errno() { return io_status{errno}; }

}  // namespace tallier

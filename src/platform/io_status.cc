#include "platform/io_status.h"

#include <cerrno>
#include <cstring>

namespace tallier {

std::string io_status::text() const { return std::strerror(error); }

io_status io_status::from_errno() { return io_status{errno}; }

}  // namespace tallier

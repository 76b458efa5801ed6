// Maps the DOS paths of the board onto host paths.
#pragma once

#include <string>
#include <string_view>

#include "platform/env.h"
#include "platform/letter_case.h"

namespace tallier {

// "\" and "/" separate directories; a drive "X:" becomes $TALLIER_DRIVE_X
// (or is dropped when unset); a rooted path lies on drive C; a relative path
// stays relative. Each component that does not exist as spelt takes the first
// entry of its directory, in byte order, that is equal ignoring case; so does
// the name of a file about to be created.
std::string host_path(env& e, std::string_view dos_path);

}  // namespace tallier

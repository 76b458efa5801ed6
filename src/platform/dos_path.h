// Maps the DOS paths of the board onto host paths.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/env.h"
#include "platform/letter_case.h"

namespace tallier {

// "\" and "/" separate directories; a drive "X:" becomes $TALLIER_DRIVE_X
// (or is dropped while no such variable is set at all); a rooted path lies
// on drive C; a relative path stays relative. "." and ".." are taken one
// component at a time as DOS takes them: ".." at the root of a drive stays
// there, so no path leaves its drive's directory. Each component that does
// not exist as spelt takes the first entry of its directory, in byte order,
// that is equal ignoring case; so does the name of a file about to be
// created. A path on a drive without a variable, while others have one, is
// refused: it maps to "", which nothing can open.
std::string host_path(env& e, std::string_view dos_path);

// The entry `name` of the host directory `dir`, spelt as host_path spells a
// component.
std::string host_entry(env& e, const std::string& dir, std::string_view name);

// After an error line that names the file `dos_path`: one line that says why
// it could not be opened, when the reason is one the error line does not
// tell (a drive without its variable, a file that is no regular file, a
// link that is not followed).
void explain_unopened(console& con, env& e, std::string_view dos_path, const io_status& status);

}  // namespace tallier

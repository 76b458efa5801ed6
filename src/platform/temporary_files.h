// The new files a run creates before it renames them into place, and the
// removal of those a killed run left behind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace tallier {

// A new file is named after the file it stands beside, this mark and a
// random ending of this many letters and digits: "FILES.BAK.~tallier-Ab3dE9xZ".
// No file of a board is named so.
inline constexpr std::string_view temporary_mark = ".~tallier-";
inline constexpr size_t temporary_ending_size = 8;

// True for a name of that form.
bool is_temporary_name(std::string_view name);

// Removes, in the directory of each file of `host_files` (after its links,
// where its new files are made), every file with a temporary name that is a
// regular file of the effective user. Only while no run can be making one:
// under the run lock, with no journal that names one.
void remove_orphaned_temporaries(env& e, const std::vector<std::string>& host_files);

}  // namespace tallier

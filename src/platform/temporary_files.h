// The names of the new files that are created beside a file and renamed
// into its place.
#pragma once

#include <string>
#include <string_view>

namespace tallier {

// A new file is named after the file it stands beside, this mark and a
// random ending of this many letters and digits: "NAME.EXT.~tallier-Ab3dE9xZ".
// No file of a board is named so.
inline constexpr std::string_view temporary_mark = ".~tallier-";
inline constexpr size_t temporary_ending_size = 8;

// True for a name of that form.
bool is_temporary_name(std::string_view name);

}  // namespace tallier

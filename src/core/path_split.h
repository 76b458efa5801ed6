// Splitting a DOS path into its directory, file name and extension.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tallier {

// Where the file name of `path` starts: after its last backslash or slash,
// else after its first colon, else at its start.
size_t name_start(std::string_view path);

// The file name and extension of `path`: what split_path gives as `name`
// and `extension`, without changing or copying the path.
inline std::string_view file_name(std::string_view path) { return path.substr(name_start(path)); }

// Turns every '/' of `path` into '\' in place, then splits it: `directory`
// gets everything up to and including the last backslash (or the first colon
// when there is no backslash), `extension` the rest from its last dot on, dot
// included, and `name` what lies between. Parts are kept whole, whatever
// their length.
void split_path(std::string& path, std::string& directory, std::string& name,
                std::string& extension);

}  // namespace tallier

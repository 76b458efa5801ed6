// Splitting a DOS path into its directory, file name and extension.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tallier {

// Turns every '/' of `filepath` into '\' in place, then splits it: `pathname`
// gets everything up to and including the last backslash (or the first colon
// when there is no backslash), `ext` the rest from its last dot on, dot
// included, and `fname` what lies between. Parts are kept whole, whatever
// their length.
// Where the file name of `path` starts: after its last backslash or slash,
// else after its first colon, else at its start.
size_t name_start(std::string_view path);

// The file name and extension of `path`: what split_path gives as `fname`
// and `ext`, without changing or copying the path.
inline std::string_view file_name(std::string_view path) { return path.substr(name_start(path)); }

void split_path(std::string& filepath, std::string& pathname, std::string& fname, std::string& ext);

}  // namespace tallier

// Splitting a DOS path into its directory, file name and extension.
#pragma once

#include <string>

namespace tallier {

// Turns every '/' of `filepath` into '\' in place, then splits it: `pathname`
// gets everything up to and including the last backslash (or the first colon
// when there is no backslash), `ext` the rest from its last dot on, dot
// included, and `fname` what lies between. Parts are kept whole, whatever
// their length.
void split_path(std::string& filepath, std::string& pathname, std::string& fname, std::string& ext);

}  // namespace tallier

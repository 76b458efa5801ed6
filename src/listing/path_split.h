// Splitting a DOS path into its directory, name and extension.
#pragma once

#include <string>

namespace tallier {

// Turns every "/" of `filepath` into "\" in place, then splits it:
// `pathname` is everything up to and including the last backslash (or the
// first colon when there is no backslash), `ext` the rest from its last dot
// on, and `fname` the rest before that dot. Parts are kept whole however long
// they are: a cut name could name another file.
void pathsplit(std::string& filepath, std::string& pathname, std::string& fname, std::string& ext);

}  // namespace tallier

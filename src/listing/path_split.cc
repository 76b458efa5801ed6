/*
 * Cuts the path with two searches from its end, so that pathname, fname and ext joined again give
 * the converted filepath.
 */
#include "listing/path_split.h"

#include <algorithm>

namespace tallier {

void pathsplit(std::string& filepath, std::string& pathname, std::string& fname, std::string& ext) {
  std::replace(filepath.begin(), filepath.end(), '/', '\\');
  size_t sep = filepath.rfind('\\');
  if (sep == std::string::npos) sep = filepath.find(':');
  const size_t rest = sep == std::string::npos ? 0 : sep + 1;
  pathname.assign(filepath, 0, rest);
  const size_t dot = filepath.rfind('.');
  // In C:\A.B\FILE the dot at 4 lies before rest, 7: it belongs to the directory, and ext is
  // empty.
  if (dot == std::string::npos || dot < rest) {
    fname.assign(filepath, rest);
    ext.clear();
  } else {
    fname.assign(filepath, rest, dot - rest);
    ext.assign(filepath, dot);
  }
}

}  // namespace tallier

#include "core/path_split.h"

#include <algorithm>
#include <string_view>

namespace tallier {

void split_path(std::string& filepath, std::string& pathname, std::string& fname, std::string& ext) {
  // Logs seldom hold a slash: look for one (a fast search) before replacing.
  if (filepath.find('/') != std::string::npos) std::replace(filepath.begin(), filepath.end(), '/', '\\');
  size_t sep = filepath.rfind('\\');
  if (sep == std::string::npos) sep = filepath.find(':');
  const size_t rest = sep == std::string::npos ? 0 : sep + 1;
  pathname.assign(filepath, 0, rest);
  const std::string_view name = std::string_view(filepath).substr(rest);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    fname.assign(name);
    ext.clear();
  } else {
    fname.assign(name.substr(0, dot));
    ext.assign(name.substr(dot));
  }
}

}  // namespace tallier

#include "core/path_split.h"

#include <algorithm>
#include <bit>
#include <string_view>

#include "platform/byte_search.h"

namespace tallier {

size_t name_start(std::string_view path) {
  // A backward search for the last separator, sixteen bytes at a time, then
  // byte by byte: the name is short, the path before it need not be looked
  // at (find_last_of searches its set for every byte).
  size_t end = path.size();
  for (; end >= 16; end -= 16) {
    if (const uint32_t bits = bits_equal(path.data() + end - 16, '\\', '/')) {
      return end - 16 + static_cast<size_t>(31 - std::countl_zero(bits)) + 1;
    }
  }
  for (size_t i = end; i > 0; --i) {
    if (path[i - 1] == '\\' || path[i - 1] == '/') return i;
  }
  const size_t colon = path.find(':');
  return colon == std::string_view::npos ? 0 : colon + 1;
}

void split_path(std::string& path, std::string& directory, std::string& name,
                std::string& extension) {
  // Logs seldom hold a slash: look for one (a fast search) before replacing.
  if (path.find('/') != std::string::npos) std::replace(path.begin(), path.end(), '/', '\\');
  const size_t rest = name_start(path);
  directory.assign(path, 0, rest);
  const std::string_view whole_name = std::string_view(path).substr(rest);
  const size_t dot = whole_name.rfind('.');
  if (dot == std::string_view::npos) {
    name.assign(whole_name);
    extension.clear();
  } else {
    name.assign(whole_name.substr(0, dot));
    extension.assign(whole_name.substr(dot));
  }
}

}  // namespace tallier

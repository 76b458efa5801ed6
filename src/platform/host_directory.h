// The directory of a host path: the path split at its last '/'.
#pragma once

#include <string>
#include <string_view>

namespace tallier {

// What `path` holds up to and including its last '/': "/" for a name in the
// root, "" for a path with no '/' (a name in the current directory).
// Another name in the same directory is this followed by the name.
inline std::string_view host_directory(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// What follows the last '/' of `path`: all of it when it has none.
inline std::string_view host_file_name(std::string_view path) {
  return path.substr(host_directory(path).size());
}

// The directory of `path` as a name to open: host_directory, or "." for a
// name in the current directory.
inline std::string directory_to_open(std::string_view path) {
  const std::string_view dir = host_directory(path);
  return dir.empty() ? std::string(".") : std::string(dir);
}

}  // namespace tallier

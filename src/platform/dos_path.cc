#include "platform/dos_path.h"

#include <algorithm>
#include <vector>

namespace tallier {
namespace {

// Appends one DOS component to a host path, taking the spelling of an existing
// entry that differs only in letter case when the exact one does not exist.
void append_component(env& e, std::string& host, std::string_view component) {
  std::string candidate = host;
  if (!candidate.empty() && candidate.back() != '/') candidate += '/';
  std::string dir = candidate.empty() ? std::string(".") : candidate;
  candidate.append(component);
  if (component == "." || component == ".." || e.exists(candidate)) {
    host = std::move(candidate);
    return;
  }
  std::vector<std::string> names;
  if (e.list_dir(dir, &names).ok()) {
    std::sort(names.begin(), names.end());
    auto match = std::find_if(names.begin(), names.end(),
                              [&](const std::string& n) { return equal_nocase(n, component); });
    if (match != names.end()) {
      candidate.resize(candidate.size() - component.size());
      candidate += *match;
    }
  }
  host = std::move(candidate);
}

}  // namespace

std::string host_path(env& e, std::string_view dos_path) {
  if (dos_path.empty()) return {};
  std::string host;
  std::string_view rest = dos_path;
  char drive = 0;
  if (rest.size() >= 2 && is_letter(rest[0]) && rest[1] == ':') {
    drive = upper_char(rest[0]);
    rest.remove_prefix(2);
  } else if (rest[0] == '\\' || rest[0] == '/') {
    drive = 'C';
  }
  bool rooted = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  const char* base = nullptr;
  if (drive != 0) {
    const std::string var = std::string("TALLIER_DRIVE_") + drive;
    base = e.get_env(var.c_str());
  }
  if (base != nullptr) {
    host = base;
    if (host.empty()) host = '/';
  } else if (rooted) {
    host = '/';
  }
  while (!rest.empty()) {
    size_t sep = rest.find_first_of("\\/");
    std::string_view component = rest.substr(0, sep);
    if (!component.empty()) append_component(e, host, component);
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
  }
  // A path that names only a drive or a root.
  if (host.empty()) host = '.';
  return host;
}

}  // namespace tallier

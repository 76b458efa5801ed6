#include "platform/dos_path.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "platform/host_directory.h"

namespace tallier {
namespace {

// Maps each of `components` to an entry of the host directory `host`: the
// name as spelt when it exists, else the first entry in byte order that is
// equal ignoring case. The directory is read at most once for them all:
// at once when there are several (one of them is nearly always missing,
// the swap file), else only when the name is missing as spelt. With
// `readings` its names are those the run read of it first.
std::vector<std::string> map_components(env& e, const std::string& host,
                                        std::span<const std::string_view> components,
                                        directory_readings* readings = nullptr) {
  std::string prefix = host;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  std::vector<std::string> mapped;
  mapped.reserve(components.size());
  // The directory's names in byte order once it was read, and could be:
  // they then tell which names exist.
  const std::vector<std::string>* names = nullptr;
  std::vector<std::string> listed;
  bool read = false;
  auto read_names = [&] {
    read = true;
    const std::string dir = prefix.empty() ? std::string(".") : prefix;
    if (readings != nullptr) {
      names = readings->names(e, dir);
    } else if (read_sorted_names(e, dir, &listed).ok()) {
      names = &listed;
    }
  };
  if (components.size() > 1 || readings != nullptr) read_names();
  for (const std::string_view component : components) {
    std::string candidate = prefix + std::string(component);
    const bool exists = component == ".." ||
                        (names != nullptr ? std::binary_search(names->begin(), names->end(), component)
                                          : e.exists(candidate));
    if (!exists) {
      if (!read) read_names();
      if (names != nullptr) {
        auto match = std::find_if(names->begin(), names->end(),
                                  [&](const std::string& n) { return equal_nocase(n, component); });
        if (match != names->end()) candidate = prefix + *match;
      }
    }
    mapped.push_back(std::move(candidate));
  }
  return mapped;
}

// Appends one DOS component to a host path.
void append_component(env& e, std::string& host, std::string_view component,
                      directory_readings* readings = nullptr) {
  host = std::move(map_components(e, host, std::span(&component, 1), readings).front());
}

}  // namespace

std::string drive_variable(char drive) { return std::string("TALLIER_DRIVE_") + drive; }

namespace {

// True while some drive has its variable.
bool any_drive_mapped(env& e) {
  for (char d = 'A'; d <= 'Z'; ++d) {
    if (e.get_env(drive_variable(d).c_str()) != nullptr) return true;
  }
  return false;
}

bool has_drive(std::string_view dos_path) {
  return dos_path.size() >= 2 && is_letter(dos_path[0]) && dos_path[1] == ':';
}

bool is_rooted(std::string_view path) {
  return !path.empty() && (path[0] == '\\' || path[0] == '/');
}

}  // namespace

char drive_of(std::string_view dos_path) {
  if (has_drive(dos_path)) return upper_char(dos_path[0]);
  return is_rooted(dos_path) ? 'C' : 0;
}

namespace {

// How many levels a relative path may climb above the current directory:
// as far as the root of the drive the current directory lies on. With no
// drive mapped that drive is the host root, which stops the climb itself;
// a current directory on no mapped drive (or one that cannot be resolved)
// is where the climb stops. Of nested drives the innermost holds it.
size_t climb_allowance(env& e) {
  if (!any_drive_mapped(e)) return std::numeric_limits<size_t>::max();
  std::string current;
  if (!e.real_path(".", &current).ok()) return 0;
  // The host root as the empty path, so that every level is "/" and a name.
  if (current == "/") current.clear();
  size_t drive_root = std::string::npos;
  for (char d = 'A'; d <= 'Z'; ++d) {
    const char* base = e.get_env(drive_variable(d).c_str());
    std::string root;
    if (base == nullptr || !e.real_path(*base == '\0' ? "/" : base, &root).ok()) continue;
    if (root == "/") root.clear();
    const bool contains = current.compare(0, root.size(), root) == 0 &&
                          (current.size() == root.size() || current[root.size()] == '/');
    if (contains && (drive_root == std::string::npos || root.size() > drive_root)) {
      drive_root = root.size();
    }
  }
  if (drive_root == std::string::npos) return 0;
  return static_cast<size_t>(std::count(current.begin() + static_cast<std::ptrdiff_t>(drive_root),
                                         current.end(), '/'));
}

// The drive whose variable is missing while others are set, or 0.
char refused_drive(env& e, std::string_view dos_path) {
  const char drive = drive_of(dos_path);
  if (drive == 0 || e.get_env(drive_variable(drive).c_str()) != nullptr) return 0;
  return any_drive_mapped(e) ? drive : 0;
}

}  // namespace

namespace {

// host_path of `dos_path`, followed by the host paths of `siblings`: names
// in the directory of its last component, mapped with it from one reading
// of that directory. Without a last name (a path that ends in ".", ".." or
// a separator) the siblings come out empty. With `readings` the
// directories on the way to the last name are those the run read first.
std::vector<std::string> map_dos_path(env& e, std::string_view dos_path,
                                      std::span<const std::string_view> siblings,
                                      directory_readings* readings = nullptr) {
  std::vector<std::string> mapped(1 + siblings.size());
  std::string& host = mapped.front();
  if (dos_path.empty()) return mapped;
  const char drive = drive_of(dos_path);
  std::string_view rest = dos_path;
  if (has_drive(rest)) rest.remove_prefix(2);
  const bool rooted = is_rooted(rest);
  if (drive != 0) {
    if (const char* base = e.get_env(drive_variable(drive).c_str())) {
      host = base;
      if (host.empty()) host = '/';
    } else if (any_drive_mapped(e)) {
      return mapped;
    } else if (rooted) {
      // A single character: GCC's -Wrestrict takes a one-letter literal for
      // an overlapping copy in optimised builds.
      host = '/';
    }
  }
  // Where each component appended so far begins: ".." takes back the last
  // one, and at the drive's own part there is none left to take.
  std::vector<size_t> starts;
  // For a relative path: the levels it may still climb, found at its first
  // climb.
  std::optional<size_t> allowance;
  while (!rest.empty()) {
    const size_t sep = rest.find_first_of("\\/");
    const std::string_view component = rest.substr(0, sep);
    if (component == "..") {
      if (!starts.empty()) {
        host.resize(starts.back());
        starts.pop_back();
      } else if (drive == 0) {
        if (!allowance) allowance = climb_allowance(e);
        if (*allowance > 0) {
          --*allowance;
          append_component(e, host, component);
        }
      }
    } else if (!component.empty() && component != ".") {
      starts.push_back(host.size());
      if (sep == std::string_view::npos && !siblings.empty()) {
        // The last name, with its siblings.
        std::vector<std::string_view> names{component};
        names.insert(names.end(), siblings.begin(), siblings.end());
        std::vector<std::string> found = map_components(e, host, names);
        std::move(found.begin(), found.end(), mapped.begin());
      } else {
        append_component(e, host, component, readings);
      }
    }
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
  }
  // A path that names only a drive or a root.
  if (host.empty()) host = '.';
  return mapped;
}

}  // namespace

std::string host_path(env& e, std::string_view dos_path) {
  return std::move(map_dos_path(e, dos_path, {}).front());
}

std::vector<std::string> host_paths_beside(env& e, directory_readings& readings, std::string_view dos_path,
                                           std::initializer_list<std::string_view> siblings) {
  return map_dos_path(e, dos_path, std::span(siblings.begin(), siblings.size()), &readings);
}

std::vector<std::string> host_entries(env& e, const std::string& dir,
                                      std::initializer_list<std::string_view> names) {
  return map_components(e, dir, std::span(names.begin(), names.size()));
}

std::string absolute_host_path(env& e, const std::string& host) {
  std::string resolved;
  if (!e.real_path(directory_to_open(host), &resolved).ok()) return host;
  if (resolved != "/") resolved += '/';
  return resolved.append(host_file_name(host));
}

void explain_file_error(console& con, env& e, std::string_view dos_path,
                        std::string_view host_tried, const io_status& status, std::string_view then) {
  if (const char drive = refused_drive(e, dos_path)) {
    con.err("  Drive %c: is not mapped: set %s to its directory.\n", drive,
            drive_variable(drive).c_str());
    return;
  }
  const char drive = drive_of(dos_path);
  std::string hint;
  if (drive != 0 && !any_drive_mapped(e)) {
    // The drive was dropped: say where the path went, and what maps it.
    const bool rooted = is_rooted(has_drive(dos_path) ? dos_path.substr(2) : dos_path);
    hint = std::string(" (") + drive + (rooted ? ": is the host root" : ": is the current directory");
    hint += "; set " + drive_variable(drive) + " to the board's drive " + drive + ": directory)";
  }
  con.err("  %.*s: %s%s%.*s\n", static_cast<int>(host_tried.size()), host_tried.data(),
          status.text().c_str(), hint.c_str(), static_cast<int>(then.size()), then.data());
}

void report_file_error(console& con, env& e, std::string_view message, std::string_view dos_path,
                       std::string_view host_tried, const io_status& status) {
  con.err_system(message, status);
  explain_file_error(con, e, dos_path, host_tried, status);
}

bool same_dos_path(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto key = [](char c) { return c == '/' ? '\\' : upper_char(c); };
  for (size_t i = 0; i < a.size(); ++i) {
    if (key(a[i]) != key(b[i])) return false;
  }
  return true;
}

}  // namespace tallier

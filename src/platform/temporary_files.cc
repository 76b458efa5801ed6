#include "platform/temporary_files.h"

#include <algorithm>
#include <set>

#include "platform/file_links.h"
#include "platform/host_directory.h"
#include "platform/letter_case.h"

namespace tallier {

bool is_temporary_name(std::string_view name) {
  const size_t tail = temporary_mark.size() + temporary_ending_size;
  if (name.size() <= tail) return false;
  const std::string_view ending = name.substr(name.size() - temporary_ending_size);
  return name.substr(name.size() - tail, temporary_mark.size()) == temporary_mark &&
         std::all_of(ending.begin(), ending.end(),
                     [](char c) { return is_letter(c) || (c >= '0' && c <= '9'); });
}

void remove_orphaned_temporaries(env& e, const std::vector<std::string>& host_files) {
  std::set<std::string> dirs;
  for (const std::string& path : host_files) {
    if (path.empty()) continue;
    std::string target;
    if (!follow_links(e, path, &target).ok() || target.empty()) target = path;
    dirs.emplace(host_directory(target));
  }
  std::vector<std::string> names;
  for (const std::string& dir : dirs) {
    if (!e.list_dir(dir, &names).ok()) continue;
    for (const std::string& name : names) {
      // A file that is not the user's, or no longer there, stays as it is.
      if (is_temporary_name(name)) e.remove_if_owned(dir + name);
    }
  }
}

}  // namespace tallier

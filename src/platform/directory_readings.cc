/*
 * Reads and sorts directory names through env, and remembers each outcome by the path as spelt.
 */
#include "platform/directory_readings.h"

#include <algorithm>

namespace tallier {

io_status read_sorted_names(env& e, const std::string& dir, std::vector<std::string>* names) {
  const io_status status = e.list_dir(dir, names);
  if (status.ok()) std::sort(names->begin(), names->end());
  return status;
}

const std::vector<std::string>* directory_readings::names(env& e, const std::string& dir) {
  auto [it, first] = read_.try_emplace(dir);
  // A failed reading leaves its entry empty, so later calls give nullptr without trying again.
  if (first) {
    std::vector<std::string> names;
    if (read_sorted_names(e, dir, &names).ok()) it->second = std::move(names);
  }
  return it->second ? &*it->second : nullptr;
}

}  // namespace tallier

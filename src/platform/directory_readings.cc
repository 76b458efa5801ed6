#include "platform/directory_readings.h"

#include <algorithm>

namespace tallier {

const std::vector<std::string>* directory_readings::names(env& e, const std::string& dir) {
  auto [it, first] = read_.try_emplace(dir);
  if (first) {
    std::vector<std::string> names;
    if (e.list_dir(dir, &names).ok()) {
      std::sort(names.begin(), names.end());
      it->second = std::move(names);
    }
  }
  return it->second ? &*it->second : nullptr;
}

}  // namespace tallier

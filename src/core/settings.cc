#include "core/settings.h"

namespace tallier {

bool add_area_entry(std::vector<std::string>& list, std::string_view entry) {
  if (list.size() >= max_area_entries) return false;
  list.emplace_back(entry.substr(0, path_width));
  return true;
}

}  // namespace tallier

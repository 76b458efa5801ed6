#include "core/settings.h"

namespace tallier {

bool add_area_entry(std::vector<std::string>& list, std::string_view entry) {
  if (list.size() >= max_area_entries) return false;
  list.push_back(fit(entry));
  return true;
}

std::string fit(std::string_view value, size_t width) {
  return std::string(value.substr(0, width));
}

}  // namespace tallier

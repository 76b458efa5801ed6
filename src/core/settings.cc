#include "core/settings.h"

namespace tallier {
namespace {

std::string_view without_trailing_blanks(std::string_view text) {
  const size_t end = text.find_last_not_of(" \t");
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

std::string_view path_value(std::string_view value) {
  // Cut after the blanks go, and again after the cut: the cut may end in one.
  return without_trailing_blanks(without_trailing_blanks(value).substr(0, path_width));
}

bool add_area_entry(std::vector<std::string>& list, std::string_view entry) {
  if (list.size() >= max_area_entries) return false;
  list.emplace_back(path_value(entry));
  return true;
}

}  // namespace tallier

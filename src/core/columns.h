// Fixed columns of a log line, counted from 0. A column past the end of the
// line holds nothing, so a text cut from there is empty and a marker that
// would reach past the end does not match.
#pragma once

#include <string_view>

namespace tallier {

constexpr std::string_view columns(std::string_view line, size_t first,
                                   size_t count = std::string_view::npos) {
  return first < line.size() ? line.substr(first, count) : std::string_view();
}

constexpr bool marker_at(std::string_view line, size_t first, std::string_view marker) {
  return columns(line, first, marker.size()) == marker;
}

}  // namespace tallier

// Counts are unsigned 32-bit and stop at their highest value instead of
// wrapping to 0.
#pragma once

#include <cstdint>
#include <limits>

namespace tallier {

using count_t = uint32_t;
constexpr count_t max_count = std::numeric_limits<count_t>::max();

constexpr count_t saturating_add(count_t a, count_t b) {
  return a > max_count - b ? max_count : a + b;
}

constexpr void saturating_increment(count_t& c) {
  if (c != max_count) ++c;
}

}  // namespace tallier

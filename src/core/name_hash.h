// Hashes of file names for the tables' open-addressing indexes: one of the
// exact bytes and one under which names equal ignoring the case of letters
// meet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/letter_case.h"

namespace tallier {
namespace name_hash_detail {

// The name taken eight bytes at a time (names are short), with the letters
// upper-cased when `fold` is set. A name whose length is no multiple of
// eight ends with a word that overlaps the one before it.
template <bool fold>
size_t name_hash(std::string_view s) {
  uint64_t h = s.size() * 0x9E3779B97F4A7C15ull;
  auto mix = [&h](uint64_t w) {
    if (fold) w = upper_word(w);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  };
  auto word_at = [&s](size_t i) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    return w;
  };
  if (s.size() >= 8) {
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) mix(word_at(i));
    if (i < s.size()) mix(word_at(s.size() - 8));
  } else {
    uint64_t w = 0;
    for (size_t k = 0; k < s.size(); ++k) w |= uint64_t{static_cast<unsigned char>(s[k])} << (8 * k);
    mix(w);
  }
  return static_cast<size_t>(h);
}

}  // namespace name_hash_detail

inline size_t exact_name_hash(std::string_view name) {
  return name_hash_detail::name_hash<false>(name);
}

inline size_t folded_name_hash(std::string_view name) {
  return name_hash_detail::name_hash<true>(name);
}

}  // namespace tallier

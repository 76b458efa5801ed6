// Hashes of file names for the tables' open-addressing indexes: one of the
// exact bytes and one under which names equal ignoring the case of letters
// meet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tallier {
namespace name_hash_detail {

// The hash's start for a name of `size` bytes.
constexpr uint64_t hash_start(size_t size) { return size * 0x9E3779B97F4A7C15ull; }

// One step of the hash: the word `w` (folded when `fold`) mixed into `h`.
template <bool fold>
[[gnu::always_inline]] inline uint64_t mixed(uint64_t h, uint64_t w) {
  if (fold) w &= 0xDFDFDFDFDFDFDFDFull;
  h = (h ^ w) * 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 32);
}

// The name taken eight bytes at a time (names are short), with bit 5 of
// every byte cleared when `fold` is set: that makes a-z the same as A-Z,
// so that names equal ignoring case meet (other bytes that meet so are
// told apart by the compare of the names). A name whose length is no
// multiple of eight ends with a word that overlaps the one before it; one
// of four to seven bytes is read as two overlapping halves.
template <bool fold>
[[gnu::always_inline]] inline size_t name_hash(std::string_view s) {
  uint64_t h = hash_start(s.size());
  auto mix = [&h](uint64_t w) { h = mixed<fold>(h, w); };
  auto word_at = [&s](size_t i) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    return w;
  };
  auto half_at = [&s](size_t i) {
    uint32_t w;
    std::memcpy(&w, s.data() + i, 4);
    return uint64_t{w};
  };
  if (s.size() >= 8) {
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) mix(word_at(i));
    if (i < s.size()) mix(word_at(s.size() - 8));
  } else if (s.size() >= 4) {
    mix(half_at(0) | half_at(s.size() - 4) << 32);
  } else {
    uint64_t w = 0;
    for (size_t k = 0; k < s.size(); ++k) w |= uint64_t{static_cast<unsigned char>(s[k])} << (8 * k);
    mix(w);
  }
  return static_cast<size_t>(h);
}

// name_hash<true> of a name followed by at least 8 bytes that can be read,
// the same value with no branch on the name's length for names of 4 to 16
// bytes (file names of a listing, whose lengths follow no order that could
// be guessed): both words that length may take are read and mixed, and the
// one it takes is chosen.
[[gnu::always_inline]] inline size_t folded_hash_of_padded(std::string_view s) {
  const size_t n = s.size();
  if (n < 4 || n > 16) [[unlikely]] return name_hash<true>(s);
  uint64_t word, last;
  uint32_t low, high;
  std::memcpy(&word, s.data(), 8);
  std::memcpy(&low, s.data(), 4);
  std::memcpy(&high, s.data() + n - 4, 4);
  // The second word of a name of 9 to 16 bytes ends with it; a shorter
  // name has none (its place is only read).
  std::memcpy(&last, s.data() + (n < 8 ? 0 : n - 8), 8);
  const uint64_t first = n >= 8 ? word : (uint64_t{low} | uint64_t{high} << 32);
  const uint64_t once = mixed<true>(hash_start(n), first);
  const uint64_t twice = mixed<true>(once, last);
  return static_cast<size_t>(n > 8 ? twice : once);
}

}  // namespace name_hash_detail

inline size_t exact_name_hash(std::string_view name) {
  return name_hash_detail::name_hash<false>(name);
}

inline size_t folded_name_hash(std::string_view name) {
  return name_hash_detail::name_hash<true>(name);
}

// folded_name_hash of a name followed by at least 8 bytes that can be read
// (a name in a line of a text reader's buffer): the same value, faster.
[[gnu::always_inline]] inline size_t folded_name_hash_padded(std::string_view name) {
  return name_hash_detail::folded_hash_of_padded(name);
}

}  // namespace tallier

// Bytes of a text read as one number, the first byte lowest, whatever the
// processor's byte order: so that a few characters are tested at once.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tallier {

// The sizeof(word) bytes at `p`, the first one the number's lowest byte.
template <class word>
inline word little_endian_word(const char* p) {
  static_assert(sizeof(word) == 2 || sizeof(word) == 4 || sizeof(word) == 8);
  word w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (sizeof(word) == 8) {
      w = __builtin_bswap64(w);
    } else if constexpr (sizeof(word) == 4) {
      w = __builtin_bswap32(w);
    } else {
      w = __builtin_bswap16(w);
    }
  }
  return w;
}

}  // namespace tallier

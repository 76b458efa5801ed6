// Searches for one of two byte values sixteen bytes at a time, the bytes
// compared as one vector (the compiler's vector extension: machine vector
// instructions where there are, plain words elsewhere).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tallier {

// The 16 bytes at `p` that equal `a` or `b`, as two words of marks (0xFF
// for such a byte, 0 for any other), the first of them in the low byte of
// the first word.
struct byte_marks {
  uint64_t half[2];
};

inline byte_marks marks_of(const char* p, char a, char b) {
  using block = unsigned char __attribute__((vector_size(16)));
  block bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  const block marks = (bytes == static_cast<unsigned char>(a)) | (bytes == static_cast<unsigned char>(b));
  byte_marks m;
  std::memcpy(m.half, &marks, sizeof m.half);
  if constexpr (std::endian::native == std::endian::big) {
    m.half[0] = __builtin_bswap64(m.half[0]);
    m.half[1] = __builtin_bswap64(m.half[1]);
  }
  return m;
}

// The place (0 to 15) of the first marked byte, 16 when none is.
inline size_t first_marked(const byte_marks& m) {
  if (m.half[0] != 0) return static_cast<size_t>(std::countr_zero(m.half[0])) / 8;
  if (m.half[1] != 0) return 8 + static_cast<size_t>(std::countr_zero(m.half[1])) / 8;
  return 16;
}

// The place (0 to 15) of the last marked byte, 16 when none is.
inline size_t last_marked(const byte_marks& m) {
  if (m.half[1] != 0) return 15 - static_cast<size_t>(std::countl_zero(m.half[1])) / 8;
  if (m.half[0] != 0) return 7 - static_cast<size_t>(std::countl_zero(m.half[0])) / 8;
  return 16;
}

}  // namespace tallier

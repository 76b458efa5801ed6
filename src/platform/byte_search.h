// Searches of text sixteen bytes at a time: the bytes of a block compared as
// one vector (the compiler's vector extension), the result one bit a byte.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tallier {

// Sixteen bytes, compared all at once.
using byte_block = unsigned char __attribute__((vector_size(16)));

inline byte_block load_block(const char* p) {
  byte_block bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

// The bytes of a block equal to `c`, as a vector of marks (0xFF or 0).
inline byte_block equal_to(byte_block bytes, char c) {
  return reinterpret_cast<byte_block>(bytes == static_cast<unsigned char>(c));
}

// The same for a block of sixteen copies of a byte (made once by spread).
inline byte_block equal_to(byte_block bytes, byte_block c) {
  return reinterpret_cast<byte_block>(bytes == c);
}
inline byte_block spread(char c) { return byte_block{} + static_cast<unsigned char>(c); }

// The bytes from `low` to `high` (as unsigned bytes).
inline byte_block within(byte_block bytes, unsigned char low, unsigned char high) {
  return reinterpret_cast<byte_block>(static_cast<byte_block>(bytes - low) <=
                                      static_cast<unsigned char>(high - low));
}

// The marks of a block as sixteen bits, bit k for byte k, by plain
// arithmetic: the top bit of each byte gathered into the top byte of a
// product.
inline uint32_t gathered_bits(byte_block marks) {
  uint64_t half[2];
  std::memcpy(half, &marks, sizeof half);
  if constexpr (std::endian::native == std::endian::big) {
    half[0] = __builtin_bswap64(half[0]);
    half[1] = __builtin_bswap64(half[1]);
  }
  auto gather = [](uint64_t w) {
    return static_cast<uint32_t>(((w & 0x8080808080808080ull) * 0x0002040810204081ull) >> 56);
  };
  return gather(half[0]) | gather(half[1]) << 8;
}

// The marks of a block as sixteen bits: one instruction where there is one.
inline uint32_t bits_of(byte_block marks) {
#if defined(__SSE2__)
  return static_cast<uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(marks)));
#else
  return gathered_bits(marks);
#endif
}

// The bits of the 16 bytes at `p` that equal `a` or `b`.
inline uint32_t bits_equal(const char* p, char a, char b) {
  const byte_block bytes = load_block(p);
  return bits_of(equal_to(bytes, a) | equal_to(bytes, b));
}

// The bits `test` gives the 64 bytes at `p`, bit k for byte k: a test of
// the bytes with no branch on where the first lies.
template <class Test>
[[gnu::always_inline]] inline uint64_t bits_of_64(const char* p, Test test) {
  return uint64_t{test(load_block(p))} | uint64_t{test(load_block(p + 16))} << 16 |
         uint64_t{test(load_block(p + 32))} << 32 | uint64_t{test(load_block(p + 48))} << 48;
}

// Copies `n` bytes from `from` to `to` sixteen at a time and returns the
// end of the copy: up to block_slack bytes past either end are read and
// written, so both must have that room after them. A copy of at most 64
// bytes (as the parts of most lines of text are) is four blocks, with no
// loop whose end would be guessed wrong.
constexpr size_t block_slack = 64;
inline char* copy_blocks(char* to, const char* from, size_t n) {
  if (n <= 64) {
    std::memcpy(to, from, 16);
    std::memcpy(to + 16, from + 16, 16);
    std::memcpy(to + 32, from + 32, 16);
    std::memcpy(to + 48, from + 48, 16);
  } else {
    for (size_t i = 0; i < n; i += 16) std::memcpy(to + i, from + i, 16);
  }
  return to + n;
}

// Copies `n` bytes from `from` to `to`, touching no byte past either end: up
// to sixteen (the texts cut from a log line, as a rule) as two overlapping
// words or halves, with no call of the library; more with memcpy.
inline void copy_bytes(char* to, const char* from, size_t n) {
  auto copy_ends = [&](auto word) {
    decltype(word) first, last;
    std::memcpy(&first, from, sizeof word);
    std::memcpy(&last, from + n - sizeof word, sizeof word);
    std::memcpy(to, &first, sizeof word);
    std::memcpy(to + n - sizeof word, &last, sizeof word);
  };
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    copy_ends(uint64_t{});
  } else if (n >= 4) {
    copy_ends(uint32_t{});
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

// Whether the `n` bytes at `a` and at `b` are the same, read as copy_bytes
// reads them: up to sixteen as two overlapping words or halves, with no
// call of the library; more with memcmp.
inline bool same_bytes(const char* a, const char* b, size_t n) {
  auto same_word = [](auto word, const char* x, const char* y) {
    decltype(word) x_word, y_word;
    std::memcpy(&x_word, x, sizeof word);
    std::memcpy(&y_word, y, sizeof word);
    return x_word == y_word;
  };
  auto same_ends = [&](auto word) {
    return same_word(word, a, b) && same_word(word, a + n - sizeof word, b + n - sizeof word);
  };
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8) return same_ends(uint64_t{});
  if (n >= 4) return same_ends(uint32_t{});
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The place of the first byte at or after `from` in `text` that `test`
// marks, `text.size()` when there is none; `test` takes a block and gives
// its marks as bits. The text must be followed by at least
// first_marked_padding bytes that can be read (a line with its padding):
// the last block may reach into them, and what it finds there is not
// counted, so that no block needs a test of its own.
constexpr size_t first_marked_padding = 15;
template <class Test>
[[gnu::always_inline]] inline size_t first_marked_byte(std::string_view text, size_t from, Test test) {
  const size_t n = text.size();
  for (size_t i = from; i < n; i += 16) {
    if (const uint32_t bits = test(load_block(text.data() + i))) {
      return std::min(n, i + static_cast<size_t>(std::countr_zero(bits)));
    }
  }
  return n;
}

}  // namespace tallier

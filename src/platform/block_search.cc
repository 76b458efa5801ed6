/*
 * Finds where one given byte is directly followed by another, 64 bytes of text at a time, and
 * stops at the first block holding a carriage return without a line feed after it. The 16-byte
 * form and the AVX2 form report alike: a mask of positions per block, a summary mask of the blocks
 * with pairs, and the number of blocks completed. chosen_block_search settles on one form at its
 * first call.
 */
#include "platform/block_search.h"

#include "platform/byte_search.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TALLIER_WIDE_VECTORS 1
#endif

namespace tallier {
namespace {

// The summary has one bit per block, so blocks must not exceed 64. The byte after the last block
// must be readable, because a pair or a line end may straddle the boundary.
size_t narrow_pairs(const char* text, size_t blocks, char first, char second, uint64_t* pairs,
                    uint64_t* with_pairs) {
  const byte_block first_bytes = spread(first);
  const byte_block second_bytes = spread(second);
  uint64_t marked = 0;
  size_t i = 0;
  for (; i < blocks; ++i, text += 64) {
    byte_block lone{};
    auto sixteen = [&](size_t at) __attribute__((always_inline)) {
      const byte_block here = load_block(text + at);
      const byte_block next = load_block(text + at + 1);
      lone |= equal_to(here, '\r') & ~equal_to(next, '\n');
      // A pair starting at byte 20 is bit 4 of the part at 16, and the shift makes it bit 20 of
      // the block's mask.
      return uint64_t{bits_of(equal_to(here, first_bytes) & equal_to(next, second_bytes))} << at;
    };
    const uint64_t found = sixteen(0) | sixteen(16) | sixteen(32) | sixteen(48);
    // Leaves before the block is recorded: with a lone carriage return in block 2, the result is 2
    // and pairs[2] stays unwritten.
    if (bits_of(lone) != 0) break;
    pairs[i] = found;
    marked |= uint64_t{found != 0} << i;
  }
  *with_pairs = marked;
  return i;
}

#if defined(TALLIER_WIDE_VECTORS)

// The wide form's code is built for AVX2: it runs only where the processor
// has it.

// The pairs of the 32 bytes at `text` as bits; the lone carriage returns
// among them are added to *lone.
[[gnu::target("avx2"), gnu::always_inline]] inline uint32_t wide_pairs_of(const char* text, __m256i first,
                                                                        __m256i second, __m256i* lone) {
  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 1));
  const __m256i cr = _mm256_cmpeq_epi8(here, _mm256_set1_epi8('\r'));
  const __m256i lf_next = _mm256_cmpeq_epi8(next, _mm256_set1_epi8('\n'));
  *lone = _mm256_or_si256(*lone, _mm256_andnot_si256(lf_next, cr));
  const __m256i pair = _mm256_and_si256(_mm256_cmpeq_epi8(here, first), _mm256_cmpeq_epi8(next, second));
  // The mask arrives as a signed int; without the cast, a match at byte 31 would spread through
  // the upper half when widened to 64 bits.
  return static_cast<uint32_t>(_mm256_movemask_epi8(pair));
}

[[gnu::target("avx2")]] size_t wide_pairs(const char* text, size_t blocks, char first, char second,
                                          uint64_t* pairs, uint64_t* with_pairs) {
  const __m256i first_bytes = _mm256_set1_epi8(first);
  const __m256i second_bytes = _mm256_set1_epi8(second);
  uint64_t marked = 0;
  size_t i = 0;
  for (; i < blocks; ++i, text += 64) {
    __m256i lone = _mm256_setzero_si256();
    const uint64_t found = wide_pairs_of(text, first_bytes, second_bytes, &lone) |
                           uint64_t{wide_pairs_of(text + 32, first_bytes, second_bytes, &lone)} << 32;
    if (!_mm256_testz_si256(lone, lone)) break;
    pairs[i] = found;
    // Pairs in blocks 0 and 3 alone give 9, letting a caller skip the empty blocks.
    marked |= uint64_t{found != 0} << i;
  }
  *with_pairs = marked;
  return i;
}

const block_search wide_form{wide_pairs};

#endif

}  // namespace

const block_search narrow_block_search{narrow_pairs};

const block_search* wide_block_search() {
#if defined(TALLIER_WIDE_VECTORS)
  // Fills in the processor data the checks below read, in case this runs before the program's
  // constructors; repeating it does no harm.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2")) return &wide_form;
#endif
  return nullptr;
}

const block_search& chosen_block_search() {
  // Initialised once even when several threads make the first call together.
  static const block_search* const chosen = [] {
    const block_search* wide = wide_block_search();
    return wide != nullptr ? wide : &narrow_block_search;
  }();
  return *chosen;
}

}  // namespace tallier

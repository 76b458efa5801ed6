// The searches of a text reader's buffer, a run of blocks of 64 bytes at a
// time, in two forms with the same results: sixteen-byte vectors, which
// every processor runs, and thirty-two-byte vectors (two loads and two
// masks a block instead of four), where the processor has them (x86 with
// AVX2, and the bit instructions BMI1 and BMI2 that come with it, which the
// listing's line loop built for such processors takes too). The form is
// chosen once, for the processor the program runs on;
// the build itself asks for no more than the baseline of its architecture.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tallier {

struct block_search {
  // pairs[i]: the places of the block at text + 64 i where `first` is
  // followed by `second`, as bits (bit k for byte k); bit i of *with_pairs
  // tells that pairs[i] has one. Stops before the first block holding a
  // carriage return that no line feed follows, and returns how many blocks
  // it searched; `blocks` is at most 64. The byte after each block is read.
  size_t (*pairs)(const char* text, size_t blocks, char first, char second, uint64_t* pairs,
                  uint64_t* with_pairs);
};

// The form of sixteen-byte vectors.
extern const block_search narrow_block_search;

// The form of thirty-two-byte vectors, or null where the processor (or the
// architecture) has none, or lacks BMI1 or BMI2.
const block_search* wide_block_search();

// The form this processor runs best, chosen on the first call.
const block_search& chosen_block_search();

}  // namespace tallier

// The hash of a name followed by bytes that can be read is the hash of the
// name alone, whatever those bytes are.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/name_hash.h"

namespace tallier {
namespace {

TEST(name_hash, a_padded_name_hashes_as_the_name_alone) {
  // Names of 0 to 24 bytes of letters of both cases, digits, blanks and
  // bytes with the top bit set, each followed by other such bytes.
  const std::string alphabet = "aZ09. _~\x80\xE1\xDF\xFF";
  uint32_t seed = 25;
  auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (size_t length = 0; length <= 24; ++length) {
    for (int round = 0; round < 200; ++round) {
      std::string text;
      for (size_t i = 0; i < length + 8; ++i) text += alphabet[next() % alphabet.size()];
      const std::string_view name(text.data(), length);
      EXPECT_EQ(folded_name_hash_padded(name), folded_name_hash(name)) << length << ' ' << text;
    }
  }
}

}  // namespace
}  // namespace tallier

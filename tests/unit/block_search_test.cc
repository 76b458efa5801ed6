// Both forms of the reader's block searches give what a walk byte by byte
// gives, the form this processor would not be given included.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/block_search.h"

namespace tallier {
namespace {

// Every form this processor can run, by name.
std::vector<std::pair<std::string, const block_search*>> runnable_forms() {
  std::vector<std::pair<std::string, const block_search*>> forms{{"narrow", &narrow_block_search}};
  if (const block_search* wide = wide_block_search()) forms.emplace_back("wide", wide);
  return forms;
}

TEST(block_search, the_wide_form_is_chosen_where_the_processor_has_it) {
  const block_search* wide = wide_block_search();
  EXPECT_EQ(&chosen_block_search(), wide != nullptr ? wide : &narrow_block_search);
#if defined(__x86_64__)
  EXPECT_EQ(wide != nullptr, __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                                 __builtin_cpu_supports("bmi2"));
#endif
}

TEST(block_search, pairs_and_lone_returns_are_those_of_a_walk_byte_by_byte) {
  // Runs of 0 to 20 blocks of the pair's bytes, line ends and their
  // neighbours with the top bit set, a lone carriage return in one text of
  // three, at any place (the last byte of a block and its next included).
  const std::string alphabet = "DLLD\r\n\n\rx\xC4\xCC\x8D\x8A";
  uint32_t seed = 2025;
  auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (int round = 0; round < 3000; ++round) {
    const size_t blocks = next() % 21;
    std::string text;
    for (size_t i = 0; i < blocks * 64 + 1; ++i) {
      text += next() % 2 == 0 ? alphabet[next() % alphabet.size()] : 'x';
    }
    // Mostly CR LF line ends, as the logs have them.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == '\r' && (round % 3 != 0 || next() % 8 != 0)) text[i + 1] = '\n';
    }
    size_t searched = blocks;
    std::vector<uint64_t> want(blocks, 0);
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == '\r' && text[i + 1] != '\n') {
        searched = i / 64;
        break;
      }
      if (text[i] == 'D' && text[i + 1] == 'L') want[i / 64] |= uint64_t{1} << (i % 64);
    }
    want.resize(searched);
    for (const auto& [name, form] : runnable_forms()) {
      SCOPED_TRACE(name + " " + ::testing::PrintToString(text));
      std::vector<uint64_t> got(blocks + 1, 0xDEAD);
      uint64_t with_pairs = 0xDEAD;
      ASSERT_EQ(form->pairs(text.data(), blocks, 'D', 'L', got.data(), &with_pairs), searched);
      got.resize(searched);
      ASSERT_EQ(got, want);
      for (size_t i = 0; i < searched; ++i) ASSERT_EQ((with_pairs >> i & 1) != 0, want[i] != 0) << i;
      ASSERT_EQ(with_pairs >> searched, 0u);
    }
  }
}

}  // namespace
}  // namespace tallier

// The searches sixteen bytes at a time give what a walk byte by byte gives.
#include <gtest/gtest.h>

#include <string>

#include "platform/byte_search.h"

namespace tallier {
namespace {

TEST(byte_search, marks_become_one_bit_a_byte_by_either_way) {
  uint32_t seed = 7;
  auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (int round = 0; round < 2000; ++round) {
    char bytes[16];
    for (char& c : bytes) c = static_cast<char>(next() % 4 == 0 ? 'x' : next());
    const byte_block marks = equal_to(load_block(bytes), 'x');
    uint32_t expected = 0;
    for (int k = 0; k < 16; ++k) expected |= (bytes[k] == 'x' ? 1u : 0u) << k;
    ASSERT_EQ(bits_of(marks), expected);
    ASSERT_EQ(gathered_bits(marks), expected);
  }
}

TEST(byte_search, first_marked_byte_is_the_first_from_any_start_in_texts_of_any_length) {
  // Texts of 0 to 50 bytes (shorter than a block, whole blocks and a last
  // block that reaches past the text), marks at every place; the padding
  // after each text is marked but for its first byte, and never counted.
  const auto x_or_tab = [](byte_block b) { return bits_of(equal_to(b, 'x') | within(b, '\t', '\r')); };
  const auto plain = [](char c) { return c == 'x' || (c >= '\t' && c <= '\r'); };
  uint32_t seed = 11;
  auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (size_t length = 0; length <= 50; ++length) {
    for (int round = 0; round < 40; ++round) {
      std::string text;
      for (size_t i = 0; i < length; ++i) {
        const unsigned pick = next() % 16;
        text += pick == 0 ? 'x' : pick == 1 ? '\n' : static_cast<char>('a' + pick);
      }
      for (size_t from = 0; from <= length + 2; ++from) {
        size_t expected = from;
        while (expected < length && !plain(text[expected])) ++expected;
        if (expected > length) expected = length;
        const std::string padded = text + 'a' + std::string(first_marked_padding - 1, 'x');
        ASSERT_EQ(first_marked_byte(std::string_view(padded.data(), length), from, x_or_tab), expected)
            << text << " from " << from;
      }
    }
  }
}

}  // namespace
}  // namespace tallier

// The board's notion of letter case: only a-z and A-Z are letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tallier {

constexpr bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr char upper_char(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Turns every letter a-z of the text into A-Z, in place; other bytes stay.
inline void upper(std::string& text) {
  for (char& c : text) c = upper_char(c);
}

// The letters a-z among eight bytes at once: a byte is one when, with its
// top bit clear, adding 0x80 - 'a' carries into the top bit and adding
// 0x80 - 'z' - 1 does not. The top bit of each such byte is set.
constexpr uint64_t small_letters(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101ull;
  const uint64_t low7 = w & (0x7F * ones);
  const uint64_t from_a = low7 + (0x80 - 'a') * ones;
  const uint64_t past_z = low7 + (0x80 - 'z' - 1) * ones;
  return from_a & ~past_z & ~w & (0x80 * ones);
}

// Eight bytes with their letters a-z upper-cased.
constexpr uint64_t upper_word(uint64_t w) {
  return w ^ (small_letters(w) >> 2);  // 0x80 >> 2 is the case bit 0x20
}

// The text with its letters a-z upper-cased: the text itself when it has
// none (as a rule), else its copy in `buffer`.
inline std::string_view upper_view(std::string_view text, std::string& buffer) {
  // Eight bytes at a time, the last eight overlapping the word before them;
  // a text shorter than a word byte by byte.
  auto small_at = [&text](size_t i) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    return small_letters(w) != 0;
  };
  bool small = false;
  if (text.size() >= 8) {
    for (size_t i = 0; i + 8 <= text.size() && !small; i += 8) small = small_at(i);
    small = small || small_at(text.size() - 8);
  } else {
    for (size_t i = 0; i < text.size() && !small; ++i) small = text[i] >= 'a' && text[i] <= 'z';
  }
  if (!small) return text;
  buffer.assign(text);
  upper(buffer);
  return buffer;
}

// Equality of two texts with the letters A-Z and a-z taken as equal.
constexpr bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper_char(a[i]) != upper_char(b[i])) return false;
  }
  return true;
}

}  // namespace tallier

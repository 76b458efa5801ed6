// The board's notion of letter case: only a-z and A-Z are letters.
#pragma once

#include <cstddef>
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

// Equality of two texts with the letters A-Z and a-z taken as equal.
constexpr bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper_char(a[i]) != upper_char(b[i])) return false;
  }
  return true;
}

}  // namespace tallier

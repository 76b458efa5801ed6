// The board's notion of letter case: only a-z and A-Z are letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallier {

constexpr bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr char upper_char(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Turns every letter a-z of the text into A-Z, in place; other bytes stay.
inline void upper(std::string& inbuf) {
  for (char& c : inbuf) c = upper_char(c);
}

// Equality of two texts with the letters A-Z and a-z taken as equal.
constexpr bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper_char(a[i]) != upper_char(b[i])) return false;
  }
  return true;
}

// A hash under which texts equal ignoring case meet: FNV-1a over the
// upper-cased bytes, with the high bits folded down for small tables.
constexpr size_t folded_hash(std::string_view text) {
  uint64_t h = 14695981039346656037ull;
  for (char c : text) {
    h ^= static_cast<unsigned char>(upper_char(c));
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h ^ (h >> 29));
}

}  // namespace tallier

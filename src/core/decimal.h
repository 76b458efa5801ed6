// Reading a decimal number the way a formatted scan does: leading white space
// skipped, an optional sign, then digits up to the first other character.
#pragma once

#include <cstdint>
#include <string_view>

namespace tallier {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// White space of the C library: blank, tab, newline, vertical tab, form feed,
// carriage return.
constexpr bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// False when no number can be read. A value beyond the 64-bit range reads as
// the nearest one it can hold (so it is out of every range that is checked).
// Inline: every log timestamp reads its fields with it.
inline bool scan_decimal(std::string_view text, int64_t* value) {
  size_t i = 0;
  while (i < text.size() && is_c_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size() || !is_digit(text[i])) return false;
  constexpr int64_t cap = INT64_MAX / 10 - 1;
  int64_t v = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    if (v < cap) v = v * 10 + (text[i] - '0');
  }
  *value = negative ? -v : v;
  return true;
}

}  // namespace tallier

/*
 * Parses the decimal number at the start of a text in one pass and ignores whatever follows the
 * digits, so "12abc" gives 12.
 */
#include "run/decimal.h"

namespace tallier {

bool scan_decimal(std::string_view text, int64_t* value) {
  size_t i = 0;
  while (i < text.size() && is_c_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // An empty text or a sign alone ends here, with *value untouched.
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  constexpr int64_t cap = INT64_MAX / 10 - 1;
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (v < cap) v = v * 10 + (text[i] - '0');
  }
  *value = negative ? -v : v;
  return true;
}

}  // namespace tallier

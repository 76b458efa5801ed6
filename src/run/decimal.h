// Reading a decimal number the way a formatted scan does: leading white space
// skipped, an optional sign, then digits up to the first other character.
#pragma once

#include <cstdint>
#include <string_view>

namespace tallier {

// White space of the C library: blank, tab, newline, vertical tab, form feed,
// carriage return.
constexpr bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// False when no number can be read. A value beyond the 64-bit range reads as
// the nearest one it can hold (so it is out of every range that is checked).
bool scan_decimal(std::string_view text, int64_t* value);

}  // namespace tallier

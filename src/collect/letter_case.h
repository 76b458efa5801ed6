// The board's notion of letter case: only a-z and A-Z are letters.
#pragma once

#include <string>

namespace tallier {

constexpr char upper_char(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Turns every letter a-z of the text into A-Z, in place; other bytes stay.
inline void upper(std::string& inbuf) {
  for (char& c : inbuf) c = upper_char(c);
}

}  // namespace tallier

// Maps the DOS paths of the board onto host paths.
#pragma once

#include <string>
#include <string_view>

#include "platform/env.h"

namespace tallier {

// "\" and "/" separate directories; a drive "X:" becomes $TALLIER_DRIVE_X
// (or is dropped when unset); a rooted path lies on drive C; a relative path
// stays relative. Each component that does not exist as spelt takes the first
// entry of its directory, in byte order, that is equal ignoring case; so does
// the name of a file about to be created.
std::string host_path(env& e, std::string_view dos_path);

// Equality of two texts with the letters A-Z and a-z taken as equal (inline:
// the log and listing passes compare names and month names with it).
inline bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace tallier

/*
 * Tells a temporary name by its last characters alone: length, mark, then ending.
 */
#include "platform/temporary_files.h"

#include <algorithm>

#include "platform/letter_case.h"

namespace tallier {

bool is_temporary_name(std::string_view name) {
  const size_t tail = temporary_mark.size() + temporary_ending_size;
  // At 18 characters (10 + 8) nothing precedes the mark; any shorter, the offsets below could
  // wrap.
  if (name.size() <= tail) return false;
  const std::string_view ending = name.substr(name.size() - temporary_ending_size);
  return name.substr(name.size() - tail, temporary_mark.size()) == temporary_mark &&
         std::all_of(ending.begin(), ending.end(),
                     [](char c) { return is_letter(c) || (c >= '0' && c <= '9'); });
}

}  // namespace tallier

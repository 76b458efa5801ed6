/*
 * Searches a list for names pair by pair, stopping at the first match.
 */
#include "listing/listing_job.h"

#include "platform/letter_case.h"

namespace tallier {

bool on_list(const std::vector<std::string>& list, std::initializer_list<std::string_view> names) {
  for (const std::string& entry : list) {
    for (std::string_view name : names) {
      if (equal_nocase(entry, name)) return true;
    }
  }
  // An empty list or no names also ends here.
  return false;
}

}  // namespace tallier

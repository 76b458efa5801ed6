// One listing to rewrite, as the area walk and the include list name it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tallier {

struct listing_job {
  std::string listing;     // its DOS path
  std::string area;        // the area its files are offered to the top table under
  std::string shown;       // the name the console shows after "Area: "
  bool feeds_top = true;   // false for a listing on the top-ignore list
  bool excluded = false;   // a listing on the exclusion list is only shown
  // Named with -d: one that does not exist is a failure of the run, not an
  // empty area.
  bool named = false;
};

// True when an entry of `list` equals one of `names` as a whole, ignoring
// the case of letters.
bool on_list(const std::vector<std::string>& list, std::initializer_list<std::string_view> names);

}  // namespace tallier

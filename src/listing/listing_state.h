// What the rewriting of one listing's lines works with.
#pragma once

#include <string_view>

#include "core/count.h"

namespace tallier {

struct listing_state {
  // The area under which the files of the listing are offered to the top
  // table: at most 40 characters.
  std::string_view area;
  bool feeds_top = true;  // false for a listing on the top-ignore list
  count_t hits = 0;       // lines of this listing found in the download table
                          // (in a strip run: the lines that lost a count)
};

}  // namespace tallier

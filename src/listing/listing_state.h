// The listing in hand and the counters of the listing pass.
#pragma once

#include <string>

#include "core/count.h"

namespace tallier {

struct listing_state {
  // The area under which the files of the listing are offered to the top
  // table: at most 40 characters.
  std::string current_area;
  bool feeds_top = true;  // cleared for a listing on the top-ignore list
  count_t hits = 0;           // lines of this listing found in the download table
  count_t total_hits = 0;      // hits over the run
};

}  // namespace tallier

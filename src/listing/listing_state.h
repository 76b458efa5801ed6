// The listing in hand and the counters of the listing pass.
#pragma once

#include <string>

#include "core/count.h"

namespace tallier {

struct listing_state {
  // The area under which the files of the listing are offered to the top
  // table: at most 40 characters.
  std::string current_area;
  bool write_topfile = true;  // cleared for a listing on the top-ignore list
  bool noprocess = false;     // set for a listing on the exclusion list
  count_t hits = 0;           // lines of this listing found in the download table
                              // (in a strip run: the lines that lost a count)
  count_t totalhits = 0;      // hits over the run
};

}  // namespace tallier

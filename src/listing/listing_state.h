// The listing in hand and the counters of the listing pass.
#pragma once

#include <string>

#include "core/count.h"
#include "core/owed_ledger.h"

namespace tallier {

struct listing_state {
  // The area under which the files of the listing are offered to the top
  // table: at most 40 characters.
  std::string current_area;
  bool write_topfile = true;  // cleared for a listing on the top-ignore list
  bool noprocess = false;     // set for a listing on the exclusion list
  count_t hits = 0;           // lines of this listing found in the download table
  count_t totalhits = 0;      // hits over the run
  // The counts owed to the listing from earlier runs, added to its entries;
  // and, when set, where the counts each name receives are kept (owed again
  // should the new text not reach the listing).
  const owed_counts* owed = nullptr;
  owed_counts* given = nullptr;
};

}  // namespace tallier

// What the rewriting of one listing's lines works with.
#pragma once

#include "core/count.h"
#include "core/owed_ledger.h"

namespace tallier {

struct listing_state {
  bool feeds_top = true;  // false for a listing on the top-ignore list
  count_t hits = 0;       // lines of this listing found in the download table
                          // (in a strip run: the lines that lost a count)
  bool counted_before = false;  // an entry holds a count field of an earlier run
  // The counts owed to the listing from earlier runs, added to its entries;
  // and, when set, where the counts each name receives are kept (owed again
  // should the new text not reach the listing).
  const owed_counts* owed = nullptr;
  owed_counts* given = nullptr;
};

}  // namespace tallier

// What the rewriting of one listing's lines works with.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/count.h"
#include "core/owed_ledger.h"

namespace tallier {

// An entry of a listing whose count field a run changes: the count it held
// (none without a field) and the one it gets (none when it is taken out).
struct count_change {
  std::string name;
  std::optional<count_t> before;
  std::optional<count_t> after;
};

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
  // When set (a dry run), each entry whose count field changes is added.
  std::vector<count_change>* changes = nullptr;
};

}  // namespace tallier

// One listing of the area walk or of the include list: its console line, the
// top-ignore and exclusion lists, and the rewrite.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing_run.h"

namespace tallier {

// True when an entry of `list` equals one of `names` as a whole, ignoring
// the case of letters.
bool on_list(const std::vector<std::string>& list, std::initializer_list<std::string_view> names);

// Writes "■ Area: <shown>" and, unless the listing is excluded, rewrites it
// (which ends the line); its files reach the top table unless top-ignored.
// The flags are back at their start values afterwards. A `named` listing
// was named with -d.
void visit_listing(listing_run& run, std::string_view shown, const std::string& listing,
                   bool top_ignored, bool excluded, bool named = false);

}  // namespace tallier

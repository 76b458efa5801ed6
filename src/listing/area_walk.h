// The walk over the file areas of the Maximus area file.
#pragma once

#include <string_view>

#include "listing/listing_run.h"

namespace tallier {

// Rewrites the listing of every area of cfg.areadat that has a file path,
// in file order. False, having reported it, when the file cannot be opened
// or read or holds no file area: the run's set of listings is then unknown.
bool parse_areadat(listing_run& run);

// One area: its dotted name on the console, the top-ignore list (area name
// or listing path), the exclusion list (listing path or area name), and the
// rewrite of its listing.
void process_area(listing_run& run, std::string_view filesbbs, std::string_view areaname);

}  // namespace tallier

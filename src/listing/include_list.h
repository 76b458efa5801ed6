// The listings named with -d and INCLUDEAREA.
#pragma once

#include "listing/listing_run.h"

namespace tallier {

// Rewrites each listing of the include list in order, under its own path
// (its first 40 characters) as area name, applying the top-ignore and
// exclusion lists to the path.
void visit_included_listings(listing_run& run);

}  // namespace tallier

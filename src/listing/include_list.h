// The listings named with -d and INCLUDEAREA.
#pragma once

#include <vector>

#include "core/settings.h"
#include "listing/listing_job.h"

namespace tallier {

// The listings of the include list in order, each under its own path (its
// first 40 characters) as area name, with the top-ignore and exclusion
// lists applied to the path.
std::vector<listing_job> included_listings(const settings& s);

}  // namespace tallier

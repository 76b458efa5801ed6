// The walk over the file areas of the Maximus area file.
#pragma once

#include <vector>

#include "core/settings.h"
#include "listing/listing_job.h"
#include "platform/console.h"
#include "platform/env.h"

namespace tallier {

// The listing of every area of s.area_file that has a file path, in file
// order; a file that cannot be read is reported and gives the areas read
// before the error.
std::vector<listing_job> area_listings(env& e, console& con, const settings& s);

}  // namespace tallier

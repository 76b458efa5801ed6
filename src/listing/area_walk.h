// The walk over the file areas of the Maximus area file.
#pragma once

#include <vector>

#include "core/settings.h"
#include "listing/listing_job.h"
#include "platform/console.h"
#include "platform/env.h"

namespace tallier {

struct area_walk {
  std::vector<listing_job> jobs;
  // False, having been reported, when the file cannot be opened or read or
  // names no file area: the run's set of listings is then unknown.
  bool whole = false;
};

// The listing of every area of s.area_file that has a file path, in file
// order; a file that cannot be read is reported and gives the areas read
// before the error.
area_walk area_listings(env& e, console& con, const settings& s);

}  // namespace tallier

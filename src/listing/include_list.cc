/*
 * Builds one job per included path, testing both lists against the whole entry.
 */
#include "listing/include_list.h"

namespace tallier {
namespace {

constexpr size_t area_width = 40;

}  // namespace

std::vector<listing_job> included_listings(const settings& s) {
  std::vector<listing_job> jobs;
  jobs.reserve(s.included.size());
  for (size_t j = 0; j < s.included.size(); ++j) {
    const std::string& listing = s.included[j];
    // Entries from -d come first: with named_listings at 2, jobs 0 and 1 are named.
    jobs.push_back({listing, listing.substr(0, area_width), listing, !on_list(s.top_ignored, {listing}),
                    on_list(s.excluded, {listing}), j < s.named_listings});
  }
  return jobs;
}

}  // namespace tallier

#include "listing/include_list.h"

namespace tallier {
namespace {

constexpr size_t area_width = 40;

}  // namespace

std::vector<listing_job> included_listings(const settings& s) {
  std::vector<listing_job> jobs;
  jobs.reserve(s.included.size());
  for (const std::string& listing : s.included) {
    jobs.push_back({listing, listing.substr(0, area_width), listing, !on_list(s.top_ignored, {listing}),
                    on_list(s.excluded, {listing})});
  }
  return jobs;
}

}  // namespace tallier

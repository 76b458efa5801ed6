#include "listing/include_list.h"

#include "listing/area_visit.h"

namespace tallier {
namespace {

constexpr size_t area_width = 40;

}  // namespace

void visit_included_listings(listing_run& run) {
  const settings& s = run.s;
  for (const std::string& updatefn : s.included) {
    run.state.current_area.assign(updatefn, 0, area_width);
    visit_listing(run, updatefn, updatefn, on_list(s.top_ignored, {updatefn}),
                  on_list(s.excluded, {updatefn}));
  }
}

}  // namespace tallier

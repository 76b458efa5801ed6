#include "listing/include_list.h"

#include "listing/area_visit.h"

namespace tallier {
namespace {

constexpr size_t area_width = 40;

}  // namespace

void process_include_list(listing_run& run) {
  const area_lists& lists = run.s.ignore;
  for (size_t j = 0; j < lists.updatearea.size(); ++j) {
    const std::string& updatefn = lists.updatearea[j];
    run.state.current_area.assign(updatefn, 0, area_width);
    visit_listing(run, updatefn, updatefn, on_list(lists.toparea, {updatefn}),
                  on_list(lists.filearea, {updatefn}), j < run.s.named_listings);
  }
}

}  // namespace tallier

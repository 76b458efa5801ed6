#include "listing/include_list.h"

#include "listing/area_visit.h"

namespace tallier {
namespace {

constexpr size_t area_width = 40;

}  // namespace

void process_include_list(listing_run& run) {
  const area_lists& lists = run.s.ignore;
  for (const std::string& updatefn : lists.updatearea) {
    run.state.current_area.assign(updatefn, 0, area_width);
    visit_listing(run, updatefn, updatefn, on_list(lists.toparea, {updatefn}),
                  on_list(lists.filearea, {updatefn}));
  }
}

}  // namespace tallier

/*
 * Matches names against the area lists and has one listing rewritten unless it is excluded,
 * holding both verdicts in the run's shared state meanwhile.
 */
#include "listing/area_visit.h"

#include "listing/listing_pass.h"
#include "platform/dos_path.h"

namespace tallier {

bool on_list(const std::vector<std::string>& list, std::initializer_list<std::string_view> names) {
  for (const std::string& entry : list) {
    for (std::string_view name : names) {
      if (equal_nocase(entry, name)) return true;
    }
  }
  return false;
}

void visit_listing(listing_run& run, std::string_view shown, const std::string& listing,
                   bool top_ignored, bool excluded, bool named) {
  // A view need not end in a NUL, so its length goes along as the precision.
  run.con.progress("Area: %.*s", static_cast<int>(shown.size()), shown.data());
  run.state.write_topfile = !top_ignored;
  run.state.noprocess = excluded;
  if (run.state.noprocess) {
    run.con.out("      Excluded.\n");
  } else {
    process_filelist(run, listing, named);
  }
  run.state.noprocess = false;
  run.state.write_topfile = true;
}

}  // namespace tallier

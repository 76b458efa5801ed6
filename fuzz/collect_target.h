// The state a log reader starts from in a fuzz target: the clock of the run,
// a gate in the year of the run, and a small table that fills up.
#pragma once

#include "collect/collect_state.h"
#include "collect/download_table.h"
#include "platform/clock.h"

namespace tallier {

inline constexpr calendar_time fuzz_run_time = 1797940800;  // 2026-12-22 12:00:00 UTC
inline constexpr calendar_time fuzz_gate = 1780000000;      // 2026-05-28

struct collect_target {
  collect_target() : table(20) {
    st.run_date = local_breakdown(fuzz_run_time);
  }
  collect_state st;
  download_table table;
};

}  // namespace tallier

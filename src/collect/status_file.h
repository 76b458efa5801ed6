// The status file: the log names and the times of the last entries examined
// in each log, which gate the next run.
#pragma once

#include "collect/collect_state.h"
#include "platform/console.h"
#include "platform/env.h"
#include "core/settings.h"

namespace tallier {

// Reads s.status_file into st.user_log_saved and st.mailer_saved and sets the
// gates st.user_log_gate and st.mailer_gate. A saved time whose log name differs from
// the configured one is ignored (gate -1). Nothing is read under ignore_saved_times;
// a file that cannot be read sets ignore_saved_times.
void read_status_file(env& e, console& con, settings& s, collect_state& st);

// Replaces s.status_file with the configured log names and the saved times,
// unless s.no_update is set.
void write_status_file(env& e, console& con, const settings& s, const collect_state& st);

}  // namespace tallier

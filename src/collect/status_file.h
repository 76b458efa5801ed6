// The status file: the log names and the times of the last entries examined
// in each log, which gate the next run.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/env.h"
#include "core/settings.h"

namespace tallier {

// The time kept for one log: the timestamp of the last entry examined, and
// the gate it gives the log's pass (an entry counts only when it is later).
struct log_time {
  tm_record last;
  calendar_time gate = 0;
};

struct saved_times {
  log_time user_log;
  log_time mailer;
  bool read = false;  // false when the file was not read or could not be
};

// Reads s.status_file. A saved time whose log name differs from the
// configured one is ignored (gate -1). Nothing is read under NOLASTDATE; a
// file that cannot be read gives nothing either (gates 0).
saved_times read_status_file(env& e, console& con, const settings& s);

// Replaces s.status_file with the configured log names and the saved times,
// unless s.no_update is set. True when the file was written.
bool write_status_file(env& e, console& con, const settings& s, const saved_times& times);

}  // namespace tallier

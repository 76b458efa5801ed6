// What the log passes and the status file share during a run.
#pragma once

#include "platform/clock.h"

namespace tallier {

struct collect_state {
  // The local time at the start of the run; yearless log dates take their
  // year from it.
  tm_record run_date;
  // The timestamp parsed last, and its calendar time.
  tm_record parsed_date;
  calendar_time parsed_time = 0;
  // Converts the log timestamps, one system conversion per minute of log.
  calendar_converter converter;
  // The saved times of the last user-log and mailer-log entries examined.
  tm_record user_log_saved;
  tm_record mailer_saved;
  // The gates: an entry counts only when it is later than its log's gate.
  calendar_time user_log_gate = 0;
  calendar_time mailer_gate = 0;
};

}  // namespace tallier

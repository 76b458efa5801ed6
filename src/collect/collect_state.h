// What the log passes and the status file share during a run.
#pragma once

#include <string>

#include "platform/clock.h"

namespace tallier {

struct collect_state {
  // The local time at the start of the run; yearless log dates take their
  // year from it.
  tm_record systemdate;
  // The timestamp parsed last, and its calendar time.
  tm_record curdate;
  calendar_time curtime = 0;
  // Converts the log timestamps, one system conversion per minute of log.
  calendar_converter converter;
  // The saved times of the last user-log and mailer-log entries examined.
  tm_record lastlogdate;
  tm_record lastfreqdate;
  // The gates: an entry counts only when it is later than its log's gate.
  calendar_time dltime = 0;
  calendar_time freqtime = 0;
  // The mailer log's name and time as the status file saved them: a run
  // that cannot open the mailer log saves them again as they were.
  std::string saved_mailername;
  tm_record saved_freqdate;
  // A log could not be opened or could not be read to its end.
  bool log_failed = false;
};

}  // namespace tallier

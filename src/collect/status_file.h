// The status file: the log names and the times of the last entries examined
// in each log, which gate the next run.
#pragma once

#include <string>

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
  bool failed = false;  // the file exists and could not be read
  bool missing = false;  // the file is not there (and NOLASTDATE is not set)
  // The mailer log's name and time as the file held them (the configured
  // name and no time when nothing was read): a run that cannot open the
  // mailer log saves them again as they were.
  std::string mailer_name;
  tm_record mailer_saved;
};

// Reads s.status_file. A saved time whose log name differs from the
// configured one is ignored (gate -1). Nothing is read under NOLASTDATE; a
// file that cannot be read gives nothing either (gates 0), and one that
// exists (`failed`) must not be replaced: the run would count again what it
// counted.
saved_times read_status_file(env& e, console& con, const settings& s);

// A status file not found is a first run only when no listing of the run
// holds a count of an earlier run: otherwise the file is elsewhere (another
// working directory, another STATUSFILE), and counting every download of
// the logs again would count them twice, so the run saves nothing.
bool status_file_elsewhere(const saved_times& times, bool listings_counted_before);

// After a run that found no status file but listings that hold counts: the
// lines that say, after `lead`, where the file was looked for, why it must
// be elsewhere, and how to count every download anyway.
void report_status_file_elsewhere(env& e, console& con, const settings& s, const char* lead);

// The text of the status file: the user log's name and its saved time, the
// mailer log's name and its saved time.
std::string status_file_text(const std::string& user_log, const std::string& mailer_log,
                             const saved_times& times);

}  // namespace tallier

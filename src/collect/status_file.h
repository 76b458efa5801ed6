// The status file: the log names and the times of the last entries examined
// in each log, which gate the next run.
#pragma once

#include <string>

#include "collect/collect_state.h"
#include "platform/console.h"
#include "platform/env.h"
#include "core/settings.h"

namespace tallier {

// Reads cfg.statusfile into st.lastlogdate and st.lastfreqdate and sets the
// gates st.dltime and st.freqtime. A saved time whose log name differs from
// the configured one is ignored (gate -1). Nothing is read under nolastdate;
// a file that cannot be read sets nolastdate. Keeps the mailer log's saved
// name and time in st.saved_mailername and st.saved_freqdate (the
// configured name and no time when nothing is read).
enum class status_read { read, not_read, missing, failed };
status_read read_statusfile(env& e, console& con, settings& s, collect_state& st);

// The text of the status file: the user log's name and its saved time, the
// mailer log's name and its saved time.
std::string status_text(const std::string& logname, const std::string& mailername,
                        const collect_state& st);

}  // namespace tallier

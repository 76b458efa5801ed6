// The reader of the front-end mailer's log: the files it sent (F'reqs).
#pragma once

#include "collect/collect_state.h"
#include "collect/download_table.h"
#include "collect/log_entry.h"
#include "platform/console.h"
#include "platform/env.h"
#include "core/settings.h"

namespace tallier {

// Counts the sent-file lines of cfg.mailer_log, in the layout of the mailer
// cfg.mailer (other than none), that are later than `gate` into the table,
// and prints the pass's report. A log that cannot be opened is reported and
// passed over: the pass is not opened, and its last timestamp is the one it
// started from.
log_pass read_mailer_log(env& e, console& con, const settings& cfg, calendar_time gate,
                         collect_state& st, download_table& table);

}  // namespace tallier

// The reader of the Maximus user log.
#pragma once

#include <string_view>

#include "collect/collect_state.h"
#include "collect/download_table.h"
#include "collect/log_entry.h"
#include "platform/console.h"
#include "platform/env.h"

namespace tallier {

// Counts the download lines of the log `logfile` that are later than `gate`
// into the table, and prints the pass's report. A log that cannot be opened
// is reported and gives a pass not opened: the run then ends.
log_pass read_user_log(env& e, console& con, std::string_view logfile, calendar_time gate,
                       collect_state& st, download_table& table);

}  // namespace tallier

// The reader of the Maximus user log.
#pragma once

#include <string_view>

#include "collect/collect_state.h"
#include "collect/download_table.h"
#include "platform/console.h"
#include "platform/env.h"

namespace tallier {

// Counts the download lines of the log `logfile` that are later than
// st.dltime into the table, and prints the pass's report. Leaves in
// st.curdate the last timestamp it parsed. False when the log cannot be
// opened: the run then ends with exit code 1. Sets st.log_failed when a
// read fails.
bool parse_log(env& e, console& con, std::string_view logfile, collect_state& st,
               download_table& table);

}  // namespace tallier

// The reader of the front-end mailer's log: the files it sent (F'reqs).
#pragma once

#include "collect/collect_state.h"
#include "collect/download_table.h"
#include "platform/console.h"
#include "platform/env.h"
#include "core/settings.h"

namespace tallier {

// Counts the sent-file lines of cfg.mailerlogfilename, in the layout of
// cfg.mailertype (1 Frontdoor, 2 Binkley, 3 D'Bridge), that are later than
// st.freqtime into the table, and prints the pass's report. Leaves in
// st.curdate the last timestamp it parsed. A log that cannot be opened is
// reported and passed over: false. Sets st.log_failed when the log cannot
// be opened or read to its end.
bool parse_mailer(env& e, console& con, const configstruct& cfg, collect_state& st,
                  download_table& table);

}  // namespace tallier

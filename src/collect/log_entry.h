// Counting one entry of a log against its gate.
#pragma once

#include <string_view>

#include "collect/collect_state.h"
#include "core/count.h"
#include "collect/download_table.h"
#include "collect/log_date.h"
#include "core/outcome.h"
#include "platform/console.h"

namespace tallier {

// The counters of one log pass.
struct pass_counts {
  count_t total = 0;    // entries seen
  count_t ignored = 0;  // of those, not put into the table
};

// What one log pass found: its counters and the timestamp it parsed last,
// which the status file keeps as the log's saved time. A log that cannot be
// opened is reported and gives a pass not `opened`, which read nothing; one
// that cannot be read to its end went on past the failure.
struct log_pass {
  pass_counts counts;
  tm_record last;
  bool opened = true;
  outcome result = outcome::done;
};

// One entry that passed its reader's line tests. While the table has room,
// its `timestamp` is parsed (in the form `form`) into st.parsed_date and
// st.parsed_time; a text that gives no calendar time leaves st.parsed_date
// as it was. The entry is counted under `name` when its time is later than
// `gate` and the table still has room; the entry that fills the table
// prints the warning. When a later entry shows that the table filled
// within a second it could not hold whole, the entries of that second are
// taken back out of the table and the download log lines, and
// st.parsed_date falls back to the last second counted whole.
void tally_entry(console& con, collect_state& st, download_table& table, timestamp_form form,
                 calendar_time gate, std::string_view name, std::string_view timestamp,
                 pass_counts& counts);

}  // namespace tallier

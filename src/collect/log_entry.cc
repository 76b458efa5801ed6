#include "collect/log_entry.h"

#include "collect/log_date.h"

namespace tallier {

void tally_entry(console& con, collect_state& st, download_table& table, timestamp_form form,
                 calendar_time gate, std::string_view name, std::string_view timestamp,
                 pass_counts& counts) {
  // Once the table is full, timestamps are no longer parsed: the saved time
  // stays that of the entry that filled it, so the next run goes on from there.
  if (!table.full()) {
    // A timestamp that cannot be converted is never counted, and it does not
    // become the saved time either: saved, it would make the next run's gate
    // -1 and count the whole log again.
    const tm_record parsed_before = st.parsed_date;
    parse_timestamp(timestamp, form, st.run_date, st.parsed_date, con);
    st.parsed_time = st.converter.convert(st.parsed_date);
    if (st.parsed_time == no_time) st.parsed_date = parsed_before;
  }
  saturating_increment(counts.total);
  if (st.parsed_time > gate && !table.full()) {
    if (table.count_download(name)) {
      // The entries left are deferred, not lost: the saved times stop at the
      // last entry counted.
      con.err("* Warning!  Download file maximum hit; further files in log ignored!\n");
      con.err("  The next run counts them; a larger MAXDLFILES counts them in one run.\n");
    }
    if (st.counted != nullptr) st.counted->add(st.parsed_date, name, st.counted_log);
    if (st.parsed_time > st.latest_counted_time) {
      st.latest_counted_time = st.parsed_time;
      st.latest_counted = st.parsed_date;
    }
  } else {
    saturating_increment(counts.ignored);
  }
}

}  // namespace tallier

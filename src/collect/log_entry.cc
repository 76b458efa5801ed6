#include "collect/log_entry.h"

#include "collect/log_date.h"

namespace tallier {

void tally_entry(console& con, collect_state& st, download_table& table, int datetype,
                 calendar_time gate, std::string_view dlpath, std::string_view fn,
                 std::string_view dt, pass_counts& counts) {
  // Once the table is full, timestamps are no longer parsed: the saved time
  // stays that of the entry that filled it, so the next run goes on from there.
  if (!table.full()) {
    // A timestamp that cannot be converted is never counted, and it does not
    // become the saved time either: saved, it would make the next run's gate
    // -1 and count the whole log again.
    const tm_record parsed_before = st.curdate;
    set_date(dt, datetype, st.systemdate, st.curdate, con);
    st.curtime = st.converter.convert(st.curdate);
    if (st.curtime == no_time) st.curdate = parsed_before;
  }
  saturating_increment(counts.total);
  if (st.curtime > gate && !table.full()) {
    if (table.update_list(dlpath, fn, dt)) {
      con.out("* Warning!  Download file maximum hit; further files in log ignored!\n");
    }
    if (st.counted != nullptr) st.counted->add(st.curdate, fn, st.counted_log);
  } else {
    saturating_increment(counts.ignored);
  }
}

}  // namespace tallier

#include "collect/log_entry.h"

#include "collect/log_date.h"

namespace tallier {
namespace {

// The table filled within the current second, and an entry of that same
// second could not be counted: the whole second goes back out of this
// run's counts (table rows, download log lines), and the log's saved time
// becomes that of the last second counted whole, so the next run counts
// the second whole.
void take_back_second(collect_state& st, download_table& table, pass_counts& counts) {
  collect_state::second_in_hand& second = st.second;
  counts.ignored = saturating_add(counts.ignored, table.take_back_second());
  if (st.counted != nullptr) st.counted->cut_to(second.record_size);
  st.latest_counted = second.latest_counted;
  st.latest_counted_time = second.latest_counted_time;
  st.parsed_date = second.whole_date;
}

// An entry after the one that filled the table: while it may still belong
// to the second that filled it, its time is read to tell. Out of line: its
// record in memory would cost the tally's every call a guard of its frame.
[[gnu::noinline]] void after_fill(console& con, collect_state& st, download_table& table, timestamp_form form,
                std::string_view timestamp, pass_counts& counts) {
  if (!st.second.open_after_fill) return;
  tm_record date = st.parsed_date;
  st.stamps.read(timestamp, form, st.run_date, date, con);
  const calendar_time time = st.converter.convert(date);
  if (time == no_time) return;
  st.second.open_after_fill = false;
  if (time == st.second.time) take_back_second(st, table, counts);
}

}  // namespace

calendar_time entry_tally::read_other(std::string_view timestamp) {
  collect_state& st = st_;
  // A timestamp of the date and the day read before, of another day than
  // the one known (such as a day the converter knows only a minute of).
  day_and_time read;
  calendar_time time;
  tm_words date;
  if (st.stamps.read_of_known_date(timestamp, form_, st.run_date, read) &&
      st.converter.convert_remembered(read, time, date)) {
    date.store(st.parsed_date);
    return time;
  }
  // A timestamp that cannot be converted is never counted, and it does not
  // become the saved time either: saved, it would make the next run's gate
  // -1 and count the whole log again.
  const tm_record parsed_before = st.parsed_date;
  st.stamps.read(timestamp, form_, st.run_date, st.parsed_date, con_);
  time = st.converter.convert(st.parsed_date);
  if (time == no_time) st.parsed_date = parsed_before;
  day_.learn(st.stamps, st.converter, form_, st.run_date);
  return time;
}

void entry_tally::tally(const held_entry& held) {
  console& con = con_;
  collect_state& st = st_;
  download_table& table = table_;
  const timestamp_form form = form_;
  const calendar_time gate = gate_;
  const download_table::started_count& entry = held.started;
  const std::string_view timestamp = held.stamp;
  pass_counts& counts = counts_;
  saturating_increment(counts.total);
  // Once the table is full nothing more is counted, and the saved time
  // stays that of the last second counted whole.
  if (table.full()) {
    saturating_increment(counts.ignored);
    after_fill(con, st, table, form, timestamp, counts);
    return;
  }
  // A timestamp of the day known (most of them) is read and converted into
  // a record held in registers, stored whole where it goes: made in memory
  // field by field, each copy of it waited on the stores.
  calendar_time time;
  tm_words date;
  if (day_.read(timestamp, time, date)) {
    date.store(st.parsed_date);
  } else {
    time = read_other(timestamp);
    date = tm_words::of(st.parsed_date);
  }
  if (time <= gate) {
    saturating_increment(counts.ignored);
    return;
  }
  collect_state::second_in_hand& second = st.second;
  if (time != second.time) {
    // The second before is whole: it is what a take-back falls back to.
    if (second.time != no_time) second.whole_date = second.date;
    second.time = time;
    date.store(second.date);
    second.record_size = st.counted != nullptr ? st.counted->size() : 0;
    second.latest_counted = st.latest_counted;
    second.latest_counted_time = st.latest_counted_time;
    table.start_second();
  }
  if (table.count_download(entry)) {
    // The entries left are deferred, not lost: the saved times stop at the
    // last second counted whole.
    con.err("* Warning!  Download file maximum hit; further files in log ignored!\n");
    con.err("  The next run counts them; a larger MAXDLFILES counts them in one run.\n");
    second.open_after_fill = true;
  }
  if (st.counted != nullptr) st.counted->add(st.parsed_date, entry.name, st.counted_log);
  if (time > st.latest_counted_time) {
    st.latest_counted_time = time;
    date.store(st.latest_counted);
  }
}

}  // namespace tallier

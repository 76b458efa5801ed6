// Counting one entry of a log against its gate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "collect/collect_state.h"
#include "core/count.h"
#include "collect/download_table.h"
#include "collect/log_date.h"
#include "core/outcome.h"
#include "platform/byte_search.h"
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

// The entries of one log pass (the lines that passed its reader's tests),
// each tallied one entry late: the row of an entry is asked for from memory
// when the entry is found, and the entry is tallied when the next one is
// found (before the next one's own work) or the pass ends, so that the
// fetch overlaps the reading of the lines between them. The entries are
// tallied in the order found, as if each were tallied at once.
//
// Tallying an entry: while the table has room, its timestamp is parsed (in
// the form `form`) into st.parsed_date and converted; a text that gives no
// calendar time leaves st.parsed_date as it was. The entry is
// counted under its name when its time is later than `gate` and the table
// still has room; the entry that fills the table prints the warning. When a
// later entry shows that the table filled within a second it could not
// hold whole, the entries of that second are taken back out of the table
// and the download log lines, and st.parsed_date falls back to the last
// second counted whole.
class entry_tally {
 public:
  entry_tally(console& con, collect_state& st, download_table& table, timestamp_form form,
              calendar_time gate, pass_counts& counts)
      : con_(con), st_(st), table_(table), form_(form), gate_(gate), counts_(counts) {}
  entry_tally(const entry_tally&) = delete;
  entry_tally& operator=(const entry_tally&) = delete;

  // An entry cut from a log line: its name and timestamp texts. A text that
  // lies in the line is held as a view until keep_texts() (the line lasts
  // until then); any other is copied, so it needs to last only for the call.
  void add(std::string_view line, std::string_view name, std::string_view timestamp) {
    if (holding_) tally(held_);
    held_.name_in_line = within(line, name);
    held_.stamp_in_line = within(line, timestamp);
    held_.started = table_.start_count(held_.name_in_line ? name : held_.name.hold(name));
    held_.stamp = held_.stamp_in_line ? timestamp : held_.timestamp.hold(timestamp);
    holding_ = true;
  }
  // The lines given so far may change: the texts of the entry held back
  // that are views into its line are copied.
  void keep_texts() {
    if (!holding_) return;
    if (held_.name_in_line) held_.started.name = held_.name.hold(held_.started.name);
    if (held_.stamp_in_line) held_.stamp = held_.timestamp.hold(held_.stamp);
    held_.name_in_line = false;
    held_.stamp_in_line = false;
  }
  // The pass has read its last line: the entry held back is tallied.
  void finish() {
    if (holding_) tally(held_);
    holding_ = false;
  }

 private:
  // A text kept: in place, as the texts cut from a log line (of at most 254
  // characters) always are, or in a string of its own.
  class held_text {
   public:
    std::string_view hold(std::string_view text) {
      if (text.size() > sizeof bytes_) return longer_.assign(text);
      copy_bytes(bytes_, text.data(), text.size());
      return {bytes_, text.size()};
    }

   private:
    char bytes_[256];
    std::string longer_;
  };
  struct held_entry {
    held_text name;
    held_text timestamp;
    download_table::started_count started;
    std::string_view stamp;
    bool name_in_line = false;
    bool stamp_in_line = false;
  };
  // Whether `text` lies within `line` (compared as addresses, which the
  // order of pointers into different objects does not give). An entry's
  // texts are pieces of its line or lie in other objects, so one that
  // starts within the line lies within it: one unsigned compare, as an
  // address before the line wraps round to a large distance.
  static bool within(std::string_view line, std::string_view text) {
    const auto at = reinterpret_cast<uintptr_t>(text.data());
    const auto first = reinterpret_cast<uintptr_t>(line.data());
    return at - first < line.size();
  }
  void tally(const held_entry& entry);
  // The timestamp of an entry that is not of the day known, read and
  // converted into st.parsed_date: its calendar time. The day known is
  // learnt anew.
  [[gnu::noinline]] calendar_time read_other(std::string_view timestamp);

  console& con_;
  collect_state& st_;
  download_table& table_;
  timestamp_form form_;
  calendar_time gate_;
  pass_counts& counts_;
  known_day day_;
  held_entry held_;
  bool holding_ = false;
};

}  // namespace tallier

// The downloads of the last days, from the lines of the download log
// (DLLOG): how many on each day, and which files most in the last week.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/count.h"
#include "platform/clock.h"
#include "platform/env.h"

namespace tallier {

// A day as a count of days since 1970-01-01, from its local date: days are
// told apart by the dates the log writes, so a change of daylight saving
// time never moves a download into another day.
int64_t day_number(int year, int month, int day);

// The date of a day number; `weekday` 0 for Sunday.
struct civil_date {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;
  int weekday = 4;
};
civil_date date_of_day(int64_t day);

struct named_count {
  std::string name;
  count_t count = 0;
};

// The days of the run's window, the last of them the day of the run.
class download_days {
 public:
  // `days` days ending with the date of `today` (its year, month and day).
  download_days(const tm_record& today, uint16_t days);

  // Counts one line of the log, "YYYY-MM-DD hh:mm:ss  NAME ..." with or
  // without its CR, when its date lies in the window or the last seven
  // days, and gives the line's day. Nothing for an empty line, and for a
  // line that is not of that form (a line cut by a failed write, anything
  // else), which counts nowhere but in unreadable().
  std::optional<int64_t> add_line(std::string_view line);
  // add_line for each line of a text.
  void add_lines(std::string_view text);

  // The earliest day anything is counted for: a log read from its end can
  // stop at lines before it.
  int64_t earliest_needed() const { return earliest_; }

  int64_t first_day() const { return today_ - static_cast<int64_t>(per_day_.size()) + 1; }
  // The downloads of each day of the window, the oldest first.
  const std::vector<count_t>& per_day() const { return per_day_; }
  // The lines that could not be read.
  size_t unreadable() const { return unreadable_; }

  // The names downloaded in the last seven days (the day of the run and the
  // six before it) with their counts, highest count first and names in byte
  // order among equal counts.
  std::vector<named_count> week_ranking() const;

 private:
  int64_t today_;
  int64_t earliest_;
  std::vector<count_t> per_day_;
  // Looked up by the name's view: a name counted before costs no copy.
  struct name_hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, count_t, name_hash, std::equal_to<>> week_;
  size_t unreadable_ = 0;
};

// Counts the lines of the download log at `host_path` into `days`, reading
// from its end backwards a block at a time and stopping after a block whose
// every readable line lies before the days needed: the log grows in time
// order, and years of it need not be read for a month. A missing log has
// no lines. The error of the open or a read.
io_status read_download_days(env& e, const std::string& host_path, download_days& days);

}  // namespace tallier

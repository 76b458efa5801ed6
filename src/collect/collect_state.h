// What the log passes share during a run: the reading of their timestamps.
#pragma once

#include <string_view>

#include "collect/download_record.h"
#include "collect/log_date.h"
#include "platform/clock.h"

namespace tallier {

struct collect_state {
  // The local time at the start of the run; yearless log dates take their
  // year from it.
  tm_record run_date;
  // The timestamp parsed last. A pass starts from what the pass before it
  // left: fields a timestamp does not give keep their values.
  tm_record parsed_date;
  // The latest timestamp counted by the pass now reading, and its calendar
  // time (0 while it counted none): a log whose last entry lies before the
  // saved time keeps the later of the two.
  tm_record latest_counted;
  calendar_time latest_counted_time = 0;
  // Reads the log timestamps, and converts them, one system conversion per
  // day of log as a rule.
  timestamp_reader stamps;
  calendar_converter converter;
  // The lines of the download log (DLLOG) get every counted entry, under
  // the name of the log being read; nullptr when no download log is kept.
  download_record* counted = nullptr;
  std::string_view counted_log;

  // The second of the log whose entries are being counted, and what the
  // run held before its first entry, to take it back out when the table
  // fills before the second is whole. `whole_date` is the time of the last
  // second of the pass counted whole (none when `time` is its first); `in_second` stays open after the filling entry
  // until an entry of another second shows whether the second was whole.
  struct second_in_hand {
    calendar_time time = no_time;
    tm_record date;
    tm_record whole_date;
    size_t record_size = 0;
    tm_record latest_counted;
    calendar_time latest_counted_time = 0;
    bool open_after_fill = false;
  } second;

  // A pass over the log named `log` begins.
  void start_pass(std::string_view log) {
    counted_log = log;
    second = second_in_hand{};
  }
};

}  // namespace tallier

// The timestamps of the log lines and their reading into a time record.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"

namespace tallier {

// The forms of the timestamps: the user log's, then the mailers'.
enum class timestamp_form : uint8_t { maximus, frontdoor, binkley, dbridge };

// The 15 characters at columns 2 to 16 of a log line (fewer when the line
// ends sooner): the timestamp of user-log and Binkley lines. The view is
// into the line.
std::string_view timestamp_columns(std::string_view text);

// Reads a timestamp text into `parsed_date`. The user log, Frontdoor and
// Binkley write the yearless "DD Mmm hh:mm:ss", whose year comes from
// `run_date` (a month after the current one belongs to the year before);
// D'Bridge writes "MM/DD/YY hh:mm". A numeric field whose two characters hold no number
// keeps the value it had. Any other form prints "INVALID call to Get_Date".
void parse_timestamp(std::string_view stamp, timestamp_form form, const tm_record& run_date,
                     tm_record& parsed_date, console& con);

// parse_timestamp for the timestamps of a log, one after another. Entries
// come in time order, so most share their date ("DD Mmm") with the entry
// before: a yearless timestamp whose numbers are all two digits and whose
// date text is that of the one read before takes its day, month and year
// from it, and reads only its time. The results are those of
// parse_timestamp.
class timestamp_reader {
 public:
  void read(std::string_view stamp, timestamp_form form, const tm_record& run_date,
            tm_record& parsed_date, console& con);

 private:
  // The date text (its first six characters as one number) of the last
  // yearless timestamp read whole, the year and month of the run it was
  // read for, and the day, month and year it gave.
  bool known_ = false;
  uint64_t date_text_ = 0;
  int16_t run_year_ = 0;
  int16_t run_month_ = 0;
  int16_t mday_ = 0;
  int16_t mon_ = 0;
  int16_t year_ = 0;
};

// 1 to 12 for a month abbreviation in any letter case, 0 for anything else.
int month_number(std::string_view abbreviation);

}  // namespace tallier

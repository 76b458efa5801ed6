// The timestamps of the log lines and their reading into a time record.
#pragma once

#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"

namespace tallier {

// The date types of parse_timestamp: the user log, then the mailers.
constexpr int maximus_date = 0;
constexpr int frontdoor_date = 1;
constexpr int binkley_date = 2;
constexpr int dbridge_date = 3;

// The 15 characters at columns 2 to 16 of a log line (fewer when the line
// ends sooner): the timestamp of user-log and Binkley lines. The view is
// into the line.
std::string_view timestamp_columns(std::string_view inbuf);

// Reads a timestamp text into `parsed_date`. Types 0 to 2 read the yearless
// "DD Mmm hh:mm:ss", whose year comes from `run_date` (a month after the
// current one belongs to the year before); type 3 reads D'Bridge's
// "MM/DD/YY hh:mm". A numeric field whose two characters hold no number
// keeps the value it had. Any other type prints "INVALID call to Get_Date".
void parse_timestamp(std::string_view indate, int datetype, const tm_record& run_date,
              tm_record& parsed_date, console& con);

// 1 to 12 for a month abbreviation in any letter case, 0 for anything else.
int month_number(std::string_view inmon);

// Copies seconds, minutes, hours, day, month and year.
void copy_date(const tm_record& from, tm_record& to);

}  // namespace tallier

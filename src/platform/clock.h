// Calendar times, the local broken-down time record, and the time of the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace tallier {

// The broken-down time record; its nine fields are 16-bit as on the board.
struct tm_record {
  int16_t tm_sec = 0;
  int16_t tm_min = 0;
  int16_t tm_hour = 0;
  int16_t tm_mday = 0;
  int16_t tm_mon = 0;   // months since January
  int16_t tm_year = 0;  // years since 1900
  int16_t tm_wday = 0;
  int16_t tm_yday = 0;
  int16_t tm_isdst = 0;
};

// Seconds since 1970-01-01 00:00:00 UTC; -1 stands for no time.
using calendar_time = int64_t;
constexpr calendar_time no_time = -1;

// Reads the record as local time and gives its calendar time. The years 1970
// to 9999 are accepted; a record outside them (also after carrying), with a
// negative month, day, hour, minute or second, or whose result is not
// positive gives -1 and is left unchanged. Fields beyond their range carry into the next unit. On
// success every field is rewritten with the normalised local time.
calendar_time make_calendar_time(tm_record& record);

// The local-time breakdown of a calendar time.
tm_record local_breakdown(calendar_time t);

// "Www Mmm DD hh:mm:ss YYYY", 24 characters, in local time.
std::string time_text(calendar_time t);

// The time of the run: $TALLIER_NOW (local "YYYY-MM-DDThh:mm:ss") when set,
// the system clock otherwise. False, with a message for the console, when
// TALLIER_NOW is malformed.
bool time_of_run(env& e, calendar_time* now, std::string* error);

}  // namespace tallier

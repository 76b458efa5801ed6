// Calendar times, the local broken-down time record, and the time of the run.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace tallier {

// The three-letter month names of the board's timestamps, January first.
constexpr std::string_view month_abbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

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

// A time record held as three numbers, so that a record made field by
// field stays in registers and is stored whole where it goes: stored field
// by field, a record copied at once right after waits on the stores.
struct tm_words {
  uint64_t low;   // tm_sec, tm_min, tm_hour, tm_mday
  uint64_t high;  // tm_mon, tm_year, tm_wday, tm_yday
  int16_t isdst;

  // The field at `place` (0 to 3) of a word, in the byte order of memory.
  static constexpr uint64_t at_place(int16_t field, int place) {
    const int shift = std::endian::native == std::endian::little ? 16 * place : 48 - 16 * place;
    return uint64_t{static_cast<uint16_t>(field)} << shift;
  }
  // The words are copied from and to the record's bytes (the fields lie
  // one after another, with no padding).
  static tm_words of(const tm_record& record) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    tm_words w;
    std::memcpy(&w.low, bytes, sizeof w.low);
    std::memcpy(&w.high, bytes + offsetof(tm_record, tm_mon), sizeof w.high);
    w.isdst = record.tm_isdst;
    return w;
  }
  void store(tm_record& record) const {
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    std::memcpy(bytes, &low, sizeof low);
    std::memcpy(bytes + offsetof(tm_record, tm_mon), &high, sizeof high);
    record.tm_isdst = isdst;
  }
};
static_assert(offsetof(tm_record, tm_mon) == 8 && offsetof(tm_record, tm_isdst) == 16 &&
              sizeof(tm_record) == 18);

// A day (the tm_mday, tm_mon and tm_year of a time record) and a time of it.
struct day_and_time {
  int16_t mday, mon, year;
  int16_t hour, minute, second;

  static day_and_time of(const tm_record& r) {
    return {r.tm_mday, r.tm_mon, r.tm_year, r.tm_hour, r.tm_min, r.tm_sec};
  }
  // Writes the six fields into `r`, whose others stay as they were.
  void store(tm_record& r) const {
    r = {second, minute, hour, mday, mon, year, r.tm_wday, r.tm_yday, r.tm_isdst};
  }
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

// make_calendar_time for a run of records in time order, such as the entries
// of a log: it remembers the day it converted last and, when the local time
// keeps one offset and daylight saving flag from the day before it to the
// day after it, gives every other time of that day from it without asking
// the system again (the system could then find no other time for it). On a
// day with a change of offset it remembers only the minute, when the local
// time runs evenly from the second converted to the minute's end. The
// results are exactly those of make_calendar_time. A zone is taken to change
// its offset at most once in an hour.
class calendar_converter {
 public:
  // Inline, a time of the day remembered; the system asked otherwise.
  calendar_time convert(tm_record& record) {
    calendar_time time;
    tm_words converted;
    if (!convert_remembered(day_and_time::of(record), time, converted)) return convert_anew(record);
    converted.store(record);
    return time;
  }
  // convert() for a time of the day remembered, given apart: true, with its
  // calendar time and the record convert() gives; false for any other.
  bool convert_remembered(const day_and_time& t, calendar_time& time, tm_words& record) const {
    if (!covers(t)) return false;
    time = base_ + seconds_of_day(t);
    record = tm_words::of(day_);
    record.low = tm_words::at_place(t.second, 0) | tm_words::at_place(t.minute, 1) |
                 tm_words::at_place(t.hour, 2) | tm_words::at_place(day_.tm_mday, 3);
    return true;
  }
  // Whether convert() gives every time of the day of `t` (its mday, mon
  // and year) from the day remembered: then true, with the calendar time of
  // that day's 00:00:00 and the record convert() gives for its times, its
  // time fields 0 (tm_sec, tm_min and tm_hour are the low word's first
  // three places).
  bool whole_day(const day_and_time& t, calendar_time& midnight, tm_words& record) const {
    if (!remembers_day(t) || from_second_ != 0 || to_second_ != day_seconds - 1) return false;
    midnight = base_;
    record = tm_words::of(day_);
    record.low = tm_words::at_place(day_.tm_mday, 3);
    return true;
  }

 private:
  static constexpr calendar_time day_seconds = 86400;
  static constexpr int32_t seconds_of_day(const day_and_time& t) {
    return int32_t{t.hour} * 3600 + int32_t{t.minute} * 60 + t.second;
  }
  // Whether the day of `t` is the day remembered.
  bool remembers_day(const day_and_time& t) const {
    return cached_ && t.mday == day_.tm_mday && t.mon == day_.tm_mon && t.year == day_.tm_year;
  }
  bool covers(const day_and_time& t) const {
    if (!remembers_day(t)) return false;
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
        t.second > 59) {
      return false;
    }
    const int32_t second = seconds_of_day(t);
    return second >= from_second_ && second <= to_second_;
  }
  calendar_time convert_anew(tm_record& record);
  // Whether local time has the offset and flag of `at` from `from` to `to`.
  bool even_between(calendar_time at, calendar_time from, calendar_time to, long offset,
                    int isdst);

  // The day of the last system conversion, normalised, and the seconds of
  // it (from 00:00:00) that follow from it: `base_` plus the second.
  bool cached_ = false;
  tm_record day_;
  int32_t from_second_ = 0;
  int32_t to_second_ = 0;
  calendar_time base_ = 0;
  // A span of calendar time over which local time was seen to keep one
  // offset and flag, looked at hour by hour; kept from day to day.
  calendar_time even_from_ = 0;
  calendar_time even_to_ = -1;
  long even_offset_ = 0;
  int even_isdst_ = 0;
};

// The local-time breakdown of a calendar time.
tm_record local_breakdown(calendar_time t);

// "Www Mmm DD hh:mm:ss YYYY", 24 characters, in local time.
std::string time_text(calendar_time t);

// The time of the run: $TALLIER_NOW (local "YYYY-MM-DDThh:mm:ss") when set,
// the system clock otherwise. False, with a message for the console, when
// TALLIER_NOW is malformed.
bool time_of_run(env& e, calendar_time* now, std::string* error);

}  // namespace tallier

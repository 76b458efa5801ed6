#include "platform/clock.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace tallier {
namespace {

constexpr const char* weekday_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool to_local(calendar_time t, struct tm* out) {
  time_t value = static_cast<time_t>(t);
  return localtime_r(&value, out) != nullptr;
}

tm_record record_of(const struct tm& b) {
  tm_record r;
  r.tm_sec = static_cast<int16_t>(b.tm_sec);
  r.tm_min = static_cast<int16_t>(b.tm_min);
  r.tm_hour = static_cast<int16_t>(b.tm_hour);
  r.tm_mday = static_cast<int16_t>(b.tm_mday);
  r.tm_mon = static_cast<int16_t>(b.tm_mon);
  r.tm_year = static_cast<int16_t>(b.tm_year);
  r.tm_wday = static_cast<int16_t>(b.tm_wday);
  r.tm_yday = static_cast<int16_t>(b.tm_yday);
  r.tm_isdst = static_cast<int16_t>(b.tm_isdst);
  return r;
}

bool two_digits(std::string_view s, size_t at, int* value) {
  if (s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9') return false;
  *value = (s[at] - '0') * 10 + (s[at + 1] - '0');
  return true;
}

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

// make_calendar_time, also leaving the system's breakdown of the result
// (with its offset from UTC) in `local`.
calendar_time convert_by_system(tm_record& r, struct tm& local) {
  if (r.tm_year < 70 || r.tm_year > 8099) return no_time;
  if (r.tm_mon < 0 || r.tm_mday < 0 || r.tm_hour < 0 || r.tm_min < 0 || r.tm_sec < 0) {
    return no_time;
  }
  local = {};
  local.tm_sec = r.tm_sec;
  local.tm_min = r.tm_min;
  local.tm_hour = r.tm_hour;
  local.tm_mday = r.tm_mday;
  local.tm_mon = r.tm_mon;
  local.tm_year = r.tm_year;
  local.tm_isdst = -1;  // decided from the date by the local rules
  time_t result = mktime(&local);
  // Carried fields may not take the time past the last year either.
  if (result <= 0 || local.tm_year > 8099) return no_time;
  r = record_of(local);  // mktime leaves the local breakdown of its result
  return static_cast<calendar_time>(result);
}

}  // namespace

calendar_time make_calendar_time(tm_record& r) {
  struct tm local;
  return convert_by_system(r, local);
}

bool calendar_converter::even_between(calendar_time at, calendar_time from, calendar_time to,
                                      long offset, int isdst) {
  if (offset != even_offset_ || isdst != even_isdst_ || at < even_from_ || at > even_to_) {
    even_from_ = even_to_ = at;
    even_offset_ = offset;
    even_isdst_ = isdst;
  }
  auto same_at = [&](calendar_time t) {
    struct tm b;
    return to_local(t, &b) && b.tm_gmtoff == offset && b.tm_isdst == isdst;
  };
  for (calendar_time t; even_to_ < to; even_to_ = t) {
    t = std::min(even_to_ + 3600, to);
    if (!same_at(t)) return false;
  }
  for (calendar_time t; even_from_ > from; even_from_ = t) {
    t = std::max(even_from_ - 3600, from);
    if (!same_at(t)) return false;
  }
  return true;
}

calendar_time calendar_converter::convert_anew(tm_record& r) {
  // Only the last system conversion is remembered: the system takes the
  // offset of its last result as its first guess for the next one, and that
  // guess must be the one it would have had with every time converted.
  struct tm local;
  const calendar_time result = convert_by_system(r, local);
  cached_ = false;
  if (result == no_time) return result;
  const int32_t second = seconds_of_day(day_and_time::of(r));
  const calendar_time base = result - second;
  // No time outside the three days around this one shows a time of it while
  // they keep one offset (changes of offset are shorter than a day).
  if (base - day_seconds > 0 &&
      even_between(result, base - day_seconds, base + 2 * day_seconds - 1, local.tm_gmtoff,
                   local.tm_isdst)) {
    cached_ = true;
    from_second_ = 0;
    to_second_ = day_seconds - 1;
  } else {
    // The conversions the system would make for the later seconds of the
    // minute start from the offset of this one and find it again, as long as
    // the end of the minute shows the same offset and flag.
    const calendar_time minute_end = result - r.tm_sec + 59;
    struct tm last = {};
    if (result - r.tm_sec > 0 && to_local(minute_end, &last) && last.tm_sec == 59 &&
        last.tm_min == r.tm_min && last.tm_hour == r.tm_hour &&
        last.tm_isdst == local.tm_isdst && last.tm_gmtoff == local.tm_gmtoff) {
      cached_ = true;
      from_second_ = second;
      to_second_ = second - r.tm_sec + 59;
    }
  }
  if (cached_) {
    day_ = r;
    base_ = base;
  }
  return result;
}

tm_record local_breakdown(calendar_time t) {
  struct tm b = {};
  if (!to_local(t, &b)) return tm_record{};
  return record_of(b);
}

std::string time_text(calendar_time t) {
  struct tm b = {};
  if (!to_local(t, &b)) return "(none)";
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d", weekday_names[b.tm_wday],
                month_abbreviations[b.tm_mon].data(), b.tm_mday, b.tm_hour, b.tm_min, b.tm_sec,
                b.tm_year + 1900);
  return text;
}

bool time_of_run(env& e, calendar_time* now, std::string* error) {
  const char* pinned = e.get_env("TALLIER_NOW");
  if (pinned == nullptr) {
    *now = e.now_seconds();
    return true;
  }
  std::string_view s = pinned;
  int century = 0, year2 = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool shaped = s.size() == 19 && s[4] == '-' && s[7] == '-' && s[10] == 'T' && s[13] == ':' &&
                s[16] == ':' && two_digits(s, 0, &century) && two_digits(s, 2, &year2) &&
                two_digits(s, 5, &month) && two_digits(s, 8, &day) && two_digits(s, 11, &hour) &&
                two_digits(s, 14, &minute) && two_digits(s, 17, &second);
  int year = century * 100 + year2;
  bool valid = shaped && year >= 1970 && month >= 1 && month <= 12 && day >= 1 &&
               day <= days_in_month(year, month) && hour <= 23 && minute <= 59 && second <= 59;
  if (valid) {
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    time_t result = mktime(&t);
    if (result != static_cast<time_t>(-1)) {
      *now = static_cast<calendar_time>(result);
      return true;
    }
  }
  *error = "* Invalid TALLIER_NOW: '" + std::string(s) +
           "' (expected a local time as YYYY-MM-DDThh:mm:ss)\n";
  return false;
}

}  // namespace tallier

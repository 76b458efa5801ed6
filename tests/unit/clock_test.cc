// The calendar converter against the plain conversion, across changes of
// offset and daylight saving time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "time_zone.h"

namespace tallier {
namespace {

bool same(const tm_record& a, const tm_record& b) {
  return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour &&
         a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year &&
         a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst;
}

// Wall-clock records as a log written in the zone shows them: one every
// `step` seconds from `from` on, a repeated hour repeated; now and then an
// earlier or a later second of the same minute (a clock set back or ahead)
// and fields out of range.
std::vector<tm_record> log_times(calendar_time from, int count, int step) {
  std::vector<tm_record> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(local_breakdown(from + static_cast<calendar_time>(i) * step));
    if (i % 3 == 0) {
      tm_record earlier = out.back();
      earlier.tm_sec = static_cast<int16_t>(earlier.tm_sec / 4);
      out.push_back(earlier);
    }
    if (i % 3 == 1) {  // a later second of the minute, which a change may have skipped
      tm_record later = out.back();
      later.tm_sec = static_cast<int16_t>((later.tm_sec + 59) / 2);
      out.push_back(later);
    }
    if (i % 97 == 0) {
      tm_record odd = out.back();
      odd.tm_sec = static_cast<int16_t>(60 + i % 30);
      out.push_back(odd);
      odd.tm_sec = -1;
      out.push_back(odd);
      // Hours and days beyond their range, which carry into another day.
      odd = out.back();
      odd.tm_sec = 0;
      odd.tm_hour = 24;
      out.push_back(odd);
      odd.tm_hour = 0;
      odd.tm_mday = 0;
      out.push_back(odd);
      odd.tm_mday = 32;
      out.push_back(odd);
    }
  }
  return out;
}

TEST(calendar_converter, gives_what_the_plain_conversion_gives) {
  struct row {
    const char* tz;
    calendar_time around;  // a change of offset or of daylight saving time
  } rows[] = {
      {"UTC", 1798200000},
      {"Europe/Berlin", 1774746000},        // 2026-03-29 01:00 UTC: 02:00 becomes 03:00
      {"Europe/Berlin", 1792890000},        // 2026-10-25 01:00 UTC: 03:00 becomes 02:00
      {"America/New_York", 1793512800},     // 2026-11-01 06:00 UTC
      {"Australia/Lord_Howe", 1775313000},  // 2026-04-04 14:30 UTC: half an hour back
      {"Africa/Monrovia", 63072000 + 6 * 86400 + 2670},  // 1972-01-07: -0:44:30 to GMT
      // Changes in the middle of a minute: 00:00:30 becomes 01:00:30 on
      // 1 March 2026, and 00:00:30 becomes 23:00:30 on 27 October.
      {"AAA0BBB,J60/0:00:30,J300/0:00:30", 1772323230},
      {"AAA0BBB,J60/0:00:30,J300/0:00:30", 1793059230},
      // Changes at midnight: 00:00 becomes 01:00 on 1 March 2026, and on
      // 27 October 00:00 becomes 23:00 of the day before, which comes twice.
      {"AAA0BBB,J60/0,J300/0", 1772323200},
      {"AAA0BBB,J60/0,J300/0", 1793059200},
      // A change of a whole day: 30 December 2011 did not come.
      {"Pacific/Apia", 1325239200},
  };
  // The times of a log around the change: one every 7 seconds for four
  // hours, then one every 97 seconds for four days.
  struct span {
    calendar_time before;
    int count;
    int step;
  } spans[] = {{7200, 2000, 7}, {2 * 86400, 3600, 97}};
  for (const row& r : rows) {
    for (const span& sp : spans) {
      SCOPED_TRACE(std::string(r.tz) + ", step " + std::to_string(sp.step));
      time_zone z(r.tz);
      const std::vector<tm_record> times = log_times(r.around - sp.before, sp.count, sp.step);
      // Both passes start after the same conversion of a time that is not
      // ambiguous, so that the system's first guess is the same for both.
      const tm_record settled = local_breakdown(r.around - 10 * 86400);
      tm_record start = settled;
      make_calendar_time(start);
      std::vector<calendar_time> want;
      std::vector<tm_record> want_records;
      for (tm_record t : times) {
        want.push_back(make_calendar_time(t));
        want_records.push_back(t);
        // A converted record holds the local breakdown of its time.
        if (want.back() != no_time) {
          ASSERT_TRUE(same(t, local_breakdown(want.back())));
        }
      }
      start = settled;
      make_calendar_time(start);
      calendar_converter converter;
      for (size_t i = 0; i < times.size(); ++i) {
        tm_record t = times[i];
        ASSERT_EQ(converter.convert(t), want[i]) << "record " << i;
        ASSERT_TRUE(same(t, want_records[i])) << "record " << i;
      }
    }
  }
}

}  // namespace
}  // namespace tallier

// The calendar converter against the plain conversion, across changes of
// offset and daylight saving time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "offset_changes.h"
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
  // The times of a log around the change: one every 7 seconds for four
  // hours, then one every 97 seconds for four days.
  struct span {
    calendar_time before;
    int count;
    int step;
  } spans[] = {{7200, 2000, 7}, {2 * 86400, 3600, 97}};
  for (const offset_change& r : offset_changes()) {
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

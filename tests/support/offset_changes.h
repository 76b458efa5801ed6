// Changes of a zone's offset from UTC or of its daylight saving time, for
// the tests of the conversions of log times across them.
#pragma once

#include <span>

#include "platform/clock.h"

namespace tallier {

struct offset_change {
  const char* tz;
  calendar_time around;  // the change
};

inline std::span<const offset_change> offset_changes() {
  static constexpr offset_change changes[] = {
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
  return changes;
}

}  // namespace tallier

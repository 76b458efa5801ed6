// The lines of the download log.
#include <gtest/gtest.h>

#include "collect/download_record.h"

namespace tallier {
namespace {

tm_record at(int16_t years_since_1900, int16_t month, int16_t day, int16_t hour, int16_t minute,
             int16_t second) {
  tm_record t;
  t.tm_year = years_since_1900;
  t.tm_mon = month;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(download_record, one_line_per_entry) {
  download_record record;
  EXPECT_TRUE(record.empty());
  record.add(at(126, 11, 5, 9, 41, 7), "EDITOR.ZIP", "\\MAX\\MAX.LOG");
  // The last year a time converts to, and a name longer than its column.
  record.add(at(8099, 0, 31, 23, 0, 59), "ALONGERNAME12X", "C:\\BINKLEY\\BINKLEY.LOG");
  EXPECT_FALSE(record.empty());
  EXPECT_EQ(record.text(),
            "2026-12-05 09:41:07  EDITOR.ZIP    \\MAX\\MAX.LOG\r\n"
            "9999-01-31 23:00:59  ALONGERNAME12X  C:\\BINKLEY\\BINKLEY.LOG\r\n");
}

}  // namespace
}  // namespace tallier

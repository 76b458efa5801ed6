// The lines of the download log.
#include <gtest/gtest.h>

#include "collect/download_record.h"

namespace tallier {
namespace {

TEST(download_record, one_line_per_entry) {
  download_record record;
  EXPECT_TRUE(record.empty());
  tm_record when;
  when.tm_year = 126;
  when.tm_mon = 11;
  when.tm_mday = 5;
  when.tm_hour = 9;
  when.tm_min = 41;
  when.tm_sec = 7;
  record.add(when, "EDITOR.ZIP", "\\MAX\\MAX.LOG");
  when.tm_year = 8099;  // the last year a time converts to
  when.tm_mon = 0;
  when.tm_mday = 31;
  when.tm_hour = 23;
  when.tm_min = 0;
  when.tm_sec = 59;
  record.add(when, "ALONGERNAME12X", "C:\\BINKLEY\\BINKLEY.LOG");
  EXPECT_FALSE(record.empty());
  EXPECT_EQ(record.text(),
            "2026-12-05 09:41:07  EDITOR.ZIP    \\MAX\\MAX.LOG\r\n"
            "9999-01-31 23:00:59  ALONGERNAME12X  C:\\BINKLEY\\BINKLEY.LOG\r\n");
}

}  // namespace
}  // namespace tallier

// The download table: rows by exact name, look-ups ignoring case.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "collect/download_table.h"
#include "platform/dos_path.h"

namespace tallier {
namespace {

// The look-up by a plain scan of the rows: the sum of every row whose name
// equals ignoring case.
bool scan_nocase(const download_table& t, std::string_view name, count_t* count) {
  bool found = false;
  count_t sum = 0;
  for (const download_row& row : t.rows()) {
    if (equal_nocase(row.name, name)) {
      sum = saturating_add(sum, row.count);
      found = true;
    }
  }
  if (found) *count = sum;
  return found;
}

TEST(download_table, indexed_lookup_equals_a_scan_of_the_rows) {
  download_table t(100);
  const char* entries[] = {"EDITOR.ZIP", "editor.zip", "Editor.Zip", "EDITOR.ZIP", "OTHER.ARJ",
                           "",           "\xC9" "DITOR.ZIP", "editor.zip", "A.B",     "a.b",
                           "LONGER-THAN-DOS.NAME"};
  for (const char* name : entries) EXPECT_FALSE(t.count_download("C:\\F\\", name, "05 Oct 09:41:07"));

  const char* lookups[] = {"EDITOR.ZIP", "editor.zip", "eDITOR.zIP", "OTHER.ARJ", "other.arj", "",
                           "\xE9" "DITOR.ZIP", "\xC9" "ditor.zip", "A.B", "EDITOR.ZI", "MISSING",
                           "longer-than-dos.name"};
  for (const char* name : lookups) {
    count_t indexed = 77, scanned = 77;
    EXPECT_EQ(t.lookup_nocase(name, &indexed), scan_nocase(t, name, &scanned)) << name;
    EXPECT_EQ(indexed, scanned) << name;
  }
  count_t count = 0;
  ASSERT_TRUE(t.lookup_nocase("EDITOR.ZIP", &count));
  EXPECT_EQ(count, 5u);  // rows EDITOR.ZIP 2, editor.zip 2, Editor.Zip 1
  EXPECT_FALSE(t.lookup_nocase("MISSING", &count));
}

TEST(download_table, every_byte_folds_as_a_scan_folds_it) {
  // Each byte value, at the first, a middle and the last place of the
  // eight-byte words that names are hashed by, in names of 5 to 16 bytes.
  download_table t(4000);
  for (size_t place : {0, 4, 7, 8, 15}) {
    for (int b = 0; b < 256; b += 3) {
      std::string name = std::string(16, 'q').substr(0, std::max<size_t>(place + 1, 5));
      name[place] = static_cast<char>(b);
      t.count_download("", name, "05 Oct 09:41:07");
    }
  }
  for (size_t place : {0, 4, 7, 8, 15}) {
    for (int b = 0; b < 256; ++b) {
      std::string name = std::string(16, 'Q').substr(0, std::max<size_t>(place + 1, 5));
      name[place] = static_cast<char>(b);
      count_t indexed = 77, scanned = 77;
      EXPECT_EQ(t.lookup_nocase(name, &indexed), scan_nocase(t, name, &scanned)) << place << b;
      EXPECT_EQ(indexed, scanned) << place << " " << b;
    }
  }
}

TEST(download_table, rows_keep_first_directory_and_latest_date) {
  download_table t(3);
  EXPECT_FALSE(t.count_download("C:\\A\\", "X.ZIP", "01 Oct 00:00:01"));
  EXPECT_FALSE(t.count_download("C:\\B\\", "X.ZIP", "02 Oct 00:00:02"));
  EXPECT_FALSE(t.count_download("", "x.zip", "03 Oct 00:00:03"));
  EXPECT_FALSE(t.count_download("D:\\", "X.ZIP", "04 Oct 00:00:04"));
  ASSERT_EQ(t.file_count(), 2u);
  const download_row& x = t.rows()[0];
  EXPECT_EQ(x.name, "X.ZIP");
  EXPECT_EQ(x.dlpath, "C:\\A\\");
  EXPECT_EQ(x.lastdl, "04 Oct 00:00:04");
  EXPECT_EQ(x.count, 3u);
  EXPECT_EQ(t.rows()[1].name, "x.zip");
  EXPECT_EQ(t.duplicate_downloads(), 2u);
  // The call that takes the last row reports the table full.
  EXPECT_FALSE(t.full());
  EXPECT_TRUE(t.count_download("", "Y.ZIP", "05 Oct 00:00:05"));
  EXPECT_TRUE(t.full());
}

}  // namespace
}  // namespace tallier

// The download table: rows by exact name, look-ups ignoring case.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "collect/download_table.h"
#include "platform/letter_case.h"

namespace tallier {
namespace {

// The look-up by a plain scan of the entries counted: how many of them equal
// `name` ignoring case.
bool scan_nocase(const std::vector<std::string>& counted, std::string_view name, count_t* count) {
  bool found = false;
  count_t sum = 0;
  for (const std::string& entry : counted) {
    if (equal_nocase(entry, name)) {
      saturating_increment(sum);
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
  std::vector<std::string> counted;
  for (const char* name : entries) {
    EXPECT_FALSE(t.count_download(name));
    counted.push_back(name);
  }

  const char* lookups[] = {"EDITOR.ZIP", "editor.zip", "eDITOR.zIP", "OTHER.ARJ", "other.arj", "",
                           "\xE9" "DITOR.ZIP", "\xC9" "ditor.zip", "A.B", "EDITOR.ZI", "MISSING",
                           "longer-than-dos.name"};
  for (const char* name : lookups) {
    count_t indexed = 77, scanned = 77;
    EXPECT_EQ(t.lookup_nocase(name, &indexed), scan_nocase(counted, name, &scanned)) << name;
    EXPECT_EQ(indexed, scanned) << name;
  }
  count_t count = 0;
  ASSERT_TRUE(t.lookup_nocase("EDITOR.ZIP", &count));
  EXPECT_EQ(count, 5u);  // rows EDITOR.ZIP 2, editor.zip 2, Editor.Zip 1
  EXPECT_FALSE(t.lookup_nocase("MISSING", &count));
}

// A second taken back leaves the table as it was before the second began:
// rows, groups, sums and duplicates; the table stays full, and a later
// table that counts the same names again gives the same look-ups.
TEST(download_table, a_second_taken_back_leaves_the_table_as_it_was) {
  download_table t(4);
  const std::vector<std::string> before = {"A.ZIP", "B.ZIP", "A.ZIP"};
  for (const std::string& name : before) t.count_download(name);
  t.start_second();
  const char* second[] = {"b.zip", "A.ZIP", "C.ZIP", "C.ZIP"};
  bool filled = false;
  for (const char* name : second) filled = t.count_download(name);
  EXPECT_TRUE(filled);
  EXPECT_EQ(t.take_back_second(), 4u);
  EXPECT_TRUE(t.full());
  EXPECT_EQ(t.file_count(), 2u);
  EXPECT_EQ(t.duplicate_downloads(), 1u);
  for (const char* name : {"A.ZIP", "b.zip", "B.ZIP", "C.ZIP", "c.zip"}) {
    count_t kept = 77, scanned = 77;
    EXPECT_EQ(t.lookup_nocase(name, &kept), scan_nocase(before, name, &scanned)) << name;
    EXPECT_EQ(kept, scanned) << name;
  }
  std::vector<std::pair<std::string, count_t>> groups;
  t.for_each_group([&](std::string_view name, count_t count) { groups.emplace_back(name, count); });
  EXPECT_EQ(groups, (std::vector<std::pair<std::string, count_t>>{{"A.ZIP", 2}, {"B.ZIP", 1}}));
}

// A second of more entries than the table's list of them first holds (the
// list grows within the second), new rows and repeats mixed: every one of
// them is taken back, and the table is as it was before the second.
TEST(download_table, a_long_second_taken_back_leaves_the_table_as_it_was) {
  download_table t(150);
  t.count_download("KEPT.ZIP");
  t.start_second();
  std::vector<std::string> second;
  for (int i = 0; i < 300; ++i) second.push_back(std::to_string(i % 149) + ".ZIP");
  bool filled = false;
  for (const std::string& name : second) filled = t.count_download(name);
  EXPECT_TRUE(filled);
  EXPECT_EQ(t.take_back_second(), second.size());
  EXPECT_EQ(t.file_count(), 1u);
  EXPECT_EQ(t.duplicate_downloads(), 0u);
  count_t count = 0;
  EXPECT_FALSE(t.lookup_nocase("0.ZIP", &count));
  ASSERT_TRUE(t.lookup_nocase("KEPT.ZIP", &count));
  EXPECT_EQ(count, 1u);
}

// Names of every length about the part of a name its slot holds itself
// (12 bytes) and of a word, in three letter cases, and names with NUL
// bytes (one that ends in NUL is held apart, as a longer name is): each is
// counted and found under its own bytes only, and a second of them taken
// back leaves the table as it was, its longer names and the rows that
// joined a group too, so that names counted after it read right.
TEST(download_table, names_in_their_slot_and_longer_ones_count_and_come_back_alike) {
  using namespace std::string_literals;
  std::vector<std::string> names;
  for (size_t length : {0, 1, 3, 4, 7, 8, 9, 11, 12, 13, 15, 16, 17, 24, 40}) {
    std::string name;
    for (size_t i = 0; i < length; ++i) name += static_cast<char>('a' + (i * 7 + length) % 26);
    names.push_back(name);
    std::string upper_name = name;
    upper(upper_name);
    if (!name.empty()) names.push_back(upper_name);
    if (length > 1) names.push_back(upper_name.substr(0, 1) + name.substr(1));
    // The same length, one byte other at its end: equal but for the part
    // a compare of the first word would not see.
    if (length > 8) names.push_back(name.substr(0, length - 1) + '#');
  }
  for (const std::string& name : {"\0"s, "\0\0"s, "B\0"s, "b\0"s, "\0B"s, "B\0C"s, "B\0C\0"s,
                                  "ABCDEFGHIJK\0"s, "ABCDEFGHIJKL\0"s, "ABCDEFGHIJK"s}) {
    names.push_back(name);
  }
  download_table t(200);
  std::vector<std::string> counted;
  for (size_t i = 0; i < names.size(); i += 2) {
    t.count_download(names[i]);
    counted.push_back(names[i]);
  }
  const std::vector<std::string> before = counted;
  std::vector<std::pair<std::string, count_t>> groups_before;
  t.for_each_group([&](std::string_view name, count_t count) { groups_before.emplace_back(name, count); });
  t.start_second();
  for (const std::string& name : names) t.count_download(name);
  EXPECT_EQ(t.take_back_second(), names.size());
  std::vector<std::pair<std::string, count_t>> groups_after;
  t.for_each_group([&](std::string_view name, count_t count) { groups_after.emplace_back(name, count); });
  EXPECT_EQ(groups_after, groups_before);
  // Counted again, now in another order: the names come in after the ones
  // taken back left the table.
  for (size_t i = names.size(); i-- > 0;) {
    EXPECT_FALSE(t.count_download(names[i]));
    counted.push_back(names[i]);
  }
  EXPECT_EQ(t.file_count(), static_cast<uint32_t>(names.size()));
  EXPECT_EQ(t.duplicate_downloads(), static_cast<count_t>(counted.size() - names.size()));
  for (const std::string& name : names) {
    for (const std::string& asked : {name, name + "x", name.empty() ? std::string("x") : name.substr(1)}) {
      count_t indexed = 77, scanned = 77;
      EXPECT_EQ(t.lookup_nocase(asked, &indexed), scan_nocase(counted, asked, &scanned)) << asked;
      EXPECT_EQ(indexed, scanned) << asked;
    }
  }
  std::vector<std::string> group_names;
  t.for_each_group([&](std::string_view name, count_t) { group_names.emplace_back(name); });
  for (const std::string& name : group_names) {
    EXPECT_TRUE(std::find(names.begin(), names.end(), name) != names.end()) << name;
  }
}

TEST(download_table, a_full_table_finds_each_of_its_names_in_any_case_and_no_other) {
  // The filter before the index lets no counted name through unseen.
  download_table t(10000);
  for (int i = 0; i < 10000; ++i) {
    const std::string name = 'F' + std::to_string(i) + ".ZIP";
    for (int k = 0; k <= i % 3; ++k) t.count_download(name);
  }
  for (int i = 0; i < 10000; ++i) {
    count_t count = 0;
    ASSERT_TRUE(t.lookup_nocase('f' + std::to_string(i) + ".zip", &count)) << i;
    EXPECT_EQ(count, static_cast<count_t>(i % 3 + 1)) << i;
    EXPECT_FALSE(t.lookup_nocase('G' + std::to_string(i) + ".ZIP", &count)) << i;
  }
}

TEST(download_table, an_empty_name_without_storage_is_a_name_like_any_other) {
  // A log line that ends where its path would begin gives a view of no bytes
  // and no storage.
  download_table t(4);
  EXPECT_FALSE(t.count_download(std::string_view()));
  EXPECT_FALSE(t.count_download(std::string_view()));
  EXPECT_FALSE(t.count_download("A"));
  EXPECT_EQ(t.file_count(), 2u);
  EXPECT_EQ(t.duplicate_downloads(), 1u);
  count_t count = 0;
  ASSERT_TRUE(t.lookup_nocase(std::string_view(), &count));
  EXPECT_EQ(count, 2u);
}

TEST(download_table, every_byte_folds_as_a_scan_folds_it) {
  // Each byte value, at the first, a middle and the last place of the
  // eight-byte words that names are hashed by, in names of 5 to 16 bytes.
  download_table t(4000);
  std::vector<std::string> counted;
  for (size_t place : {0, 4, 7, 8, 15}) {
    for (int b = 0; b < 256; b += 3) {
      std::string name = std::string(16, 'q').substr(0, std::max<size_t>(place + 1, 5));
      name[place] = static_cast<char>(b);
      t.count_download(name);
      counted.push_back(name);
    }
  }
  for (size_t place : {0, 4, 7, 8, 15}) {
    for (int b = 0; b < 256; ++b) {
      std::string name = std::string(16, 'Q').substr(0, std::max<size_t>(place + 1, 5));
      name[place] = static_cast<char>(b);
      count_t indexed = 77, scanned = 77;
      EXPECT_EQ(t.lookup_nocase(name, &indexed), scan_nocase(counted, name, &scanned)) << place << b;
      EXPECT_EQ(indexed, scanned) << place << " " << b;
    }
  }
}

TEST(download_table, counts_names_exactly_and_reports_full) {
  download_table t(3);
  EXPECT_FALSE(t.count_download("X.ZIP"));
  EXPECT_FALSE(t.count_download("X.ZIP"));
  EXPECT_FALSE(t.count_download("x.zip"));
  EXPECT_FALSE(t.count_download("X.ZIP"));
  ASSERT_EQ(t.file_count(), 2u);
  EXPECT_EQ(t.duplicate_downloads(), 2u);
  count_t count = 0;
  ASSERT_TRUE(t.lookup_nocase("X.zip", &count));
  EXPECT_EQ(count, 4u);
  // The call that takes the last row reports the table full.
  EXPECT_FALSE(t.full());
  EXPECT_TRUE(t.count_download("Y.ZIP"));
  EXPECT_TRUE(t.full());
}

}  // namespace
}  // namespace tallier

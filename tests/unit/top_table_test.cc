// The top table: which offers it takes and the order it sorts them in.
#include <gtest/gtest.h>

#include <random>

#include "platform/dos_path.h"
#include "top/top_table.h"

namespace tallier {
namespace {

// The table as the board keeps it: a scan per offer and the exchange sort
// over whole rows.
class reference_table {
 public:
  explicit reference_table(size_t n) : rows_(n) {}

  void offer(std::string_view name, std::string_view area, std::string_view desc, count_t count) {
    size_t candidate = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (equal_nocase(rows_[i].dlfn, name)) return;
      if (rows_[i].topcount < rows_[candidate].topcount) candidate = i;
    }
    if (rows_[candidate].topcount < count) {
      rows_[candidate] = {std::string(name), std::string(area), std::string(desc.substr(0, 65)), count};
    }
  }

  void sort() {
    for (size_t i = 0; i + 1 < rows_.size(); ++i) {
      for (size_t j = i + 1; j < rows_.size(); ++j) {
        if (rows_[j].topcount > rows_[i].topcount) std::swap(rows_[i], rows_[j]);
      }
    }
  }

  const std::vector<TOPTYPE>& rows() const { return rows_; }

 private:
  std::vector<TOPTYPE> rows_;
};

std::string shown(const TOPTYPE& r) {
  return r.dlfn + "|" + r.dlarea + "|" + r.dldes + "|" + std::to_string(r.topcount);
}

void expect_same(const top_table& t, const reference_table& ref, const std::string& when) {
  ASSERT_EQ(t.size(), ref.rows().size());
  for (size_t x = 0; x < t.size(); ++x) {
    ASSERT_EQ(shown(t.row(x)), shown(ref.rows()[x])) << when << ", row " << x;
  }
}

std::string names(const top_table& t) {
  std::string s;
  for (size_t x = 0; x < t.size(); ++x) {
    s += t.row(x).dlfn + std::to_string(t.row(x).topcount) + " ";
  }
  return s;
}

TEST(top_table, sorts_as_the_exchange_sort_does) {
  top_table t(4);
  t.update_topfiles("P", "A", "", 3);
  t.update_topfiles("Q", "A", "", 9);
  t.update_topfiles("R", "A", "", 3);
  t.update_topfiles("S", "A", "", 9);
  EXPECT_EQ(names(t), "P3 Q9 R3 S9 ");
  t.sort_topfiles();
  EXPECT_EQ(names(t), "Q9 S9 R3 P3 ");
}

TEST(top_table, keeps_first_offer_and_replaces_only_a_lower_count) {
  top_table t(8);
  const count_t counts[] = {9, 8, 7, 5, 6, 9, 8, 5};
  for (int i = 0; i < 8; ++i) t.update_topfiles('F' + std::to_string(i) + ".ZIP", "AREA", "D", counts[i]);
  // Offered again in another case with a higher count: nothing changes.
  t.update_topfiles("f1.zip", "OTHER", "X", 100);
  EXPECT_EQ(t.row(1).dlfn, "F1.ZIP");
  EXPECT_EQ(t.row(1).topcount, 8u);
  EXPECT_EQ(t.row(1).dlarea, "AREA");
  // The lowest count 5 is held by rows 3 and 7: an equal count is not taken,
  // a higher one replaces the first of them.
  t.update_topfiles("NEW.ZIP", "B", "", 5);
  EXPECT_EQ(t.row(3).dlfn, "F3.ZIP");
  t.update_topfiles("NEW.ZIP", "B", "", 6);
  EXPECT_EQ(t.row(3).dlfn, "NEW.ZIP");
  EXPECT_EQ(t.row(7).dlfn, "F7.ZIP");
  // The replaced name can come in again; the new one cannot.
  t.update_topfiles("F3.ZIP", "C", "", 7);
  EXPECT_EQ(t.row(7).dlfn, "F3.ZIP");
  t.update_topfiles("new.ZIP", "C", "", 70);
  EXPECT_EQ(names(t), "F0.ZIP9 F1.ZIP8 F2.ZIP7 NEW.ZIP6 F4.ZIP6 F5.ZIP9 F6.ZIP8 F3.ZIP7 ");
}

TEST(top_table, cuts_descriptions_to_65_characters) {
  top_table t(3);
  const std::string d65(65, 'd');
  t.update_topfiles("A.ZIP", "", d65, 1);
  t.update_topfiles("B.ZIP", "", d65 + "e", 1);
  t.update_topfiles("C.ZIP", "", "", 1);
  EXPECT_EQ(t.row(0).dldes, d65);
  EXPECT_EQ(t.row(1).dldes, d65);
  EXPECT_EQ(t.row(2).dldes, "");
}

TEST(top_table, one_row_keeps_its_file_until_a_higher_count_comes) {
  top_table t(1);
  t.update_topfiles("A.ZIP", "", "", 4);
  t.update_topfiles("B.ZIP", "", "", 4);
  t.sort_topfiles();
  EXPECT_EQ(names(t), "A.ZIP4 ");
  t.update_topfiles("C.ZIP", "", "", 5);
  EXPECT_EQ(names(t), "C.ZIP5 ");
}

TEST(top_table, empty_rows_stay_last) {
  top_table t(5);
  t.update_topfiles("A.ZIP", "", "", 1);
  t.update_topfiles("B.ZIP", "", "", 2);
  t.sort_topfiles();
  EXPECT_EQ(names(t), "B.ZIP2 A.ZIP1 0 0 0 ");
}

// Many offers of names that repeat in any letter case, with few distinct
// counts, into tables of every small size: the same rows in the same order
// as the plain table, before and after sorting.
TEST(top_table, matches_the_plain_table_on_random_offers) {
  std::mt19937 rng(12345);
  for (size_t n = 1; n <= 60; ++n) {
    for (int round = 0; round < 4; ++round) {
      top_table t(static_cast<uint16_t>(n));
      reference_table ref(n);
      std::uniform_int_distribution<int> name_of(0, static_cast<int>(3 * n));
      std::uniform_int_distribution<count_t> count_of(0, round < 2 ? 4 : 40);
      const int offers = static_cast<int>(n) * (round + 1) * 2;
      for (int k = 0; k < offers; ++k) {
        std::string name = 'F' + std::to_string(name_of(rng)) + ".zip";
        if (rng() % 2) name[name.size() - 3] = 'Z';
        const std::string area = 'A' + std::to_string(k);
        const count_t count = count_of(rng);
        t.update_topfiles(name, area, area, count);
        ref.offer(name, area, area, count);
      }
      const std::string when = "size " + std::to_string(n) + " round " + std::to_string(round);
      expect_same(t, ref, when);
      t.sort_topfiles();
      ref.sort();
      expect_same(t, ref, when + " sorted");
    }
  }
}

}  // namespace
}  // namespace tallier

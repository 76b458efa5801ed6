// The top table: which offers it takes and the order it sorts them in.
#include <gtest/gtest.h>

#include <random>

#include "platform/dos_path.h"
#include "top/top_table.h"

namespace tallier {
namespace {

// A row with texts of its own, as the plain table keeps it.
struct plain_row {
  std::string name, area, description;
  count_t count = 0;
};

plain_row plain(const top_row& r) {
  return {std::string(r.name), std::string(r.area), std::string(r.description), r.count};
}

// The exchange sort, as the board sorts its table: for each place i, every
// later place j whose count is strictly higher swaps with it.
void exchange_sort(std::vector<plain_row>& rows) {
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    for (size_t j = i + 1; j < rows.size(); ++j) {
      if (rows[j].count > rows[i].count) std::swap(rows[i], rows[j]);
    }
  }
}

// The table as the board keeps it: a scan per offer and the exchange sort
// over whole rows.
class reference_table {
 public:
  explicit reference_table(size_t n) : rows_(n) {}

  void offer(std::string_view name, std::string_view area, std::string_view desc, count_t count) {
    size_t candidate = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (equal_nocase(rows_[i].name, name)) return;
      if (rows_[i].count < rows_[candidate].count) candidate = i;
    }
    if (rows_[candidate].count < count) {
      rows_[candidate] = {std::string(name), std::string(area), std::string(desc.substr(0, 65)), count};
    }
  }

  void sort() { exchange_sort(rows_); }

  const std::vector<plain_row>& rows() const { return rows_; }

 private:
  std::vector<plain_row> rows_;
};

std::string shown(const plain_row& r) {
  return r.name + "|" + r.area + "|" + r.description + "|" + std::to_string(r.count);
}

void expect_same(const top_table& t, const reference_table& ref, const std::string& when) {
  ASSERT_EQ(t.size(), ref.rows().size());
  for (size_t x = 0; x < t.size(); ++x) {
    ASSERT_EQ(shown(plain(t.row(x))), shown(ref.rows()[x])) << when << ", row " << x;
  }
}

std::string names(const top_table& t) {
  std::string s;
  for (size_t x = 0; x < t.size(); ++x) {
    s += std::string(t.row(x).name) + std::to_string(t.row(x).count) + " ";
  }
  return s;
}

TEST(top_table, sorts_as_the_exchange_sort_does) {
  top_table t(4);
  t.offer("P", "A", "", 3);
  t.offer("Q", "A", "", 9);
  t.offer("R", "A", "", 3);
  t.offer("S", "A", "", 9);
  EXPECT_EQ(names(t), "P3 Q9 R3 S9 ");
  t.sort_for_report();
  EXPECT_EQ(names(t), "Q9 S9 R3 P3 ");
}

TEST(top_table, keeps_first_offer_and_replaces_only_a_lower_count) {
  top_table t(8);
  const count_t counts[] = {9, 8, 7, 5, 6, 9, 8, 5};
  for (int i = 0; i < 8; ++i) t.offer('F' + std::to_string(i) + ".ZIP", "AREA", "D", counts[i]);
  // Offered again in another case with a higher count: nothing changes.
  t.offer("f1.zip", "OTHER", "X", 100);
  EXPECT_EQ(t.row(1).name, "F1.ZIP");
  EXPECT_EQ(t.row(1).count, 8u);
  EXPECT_EQ(t.row(1).area, "AREA");
  // The lowest count 5 is held by rows 3 and 7: an equal count is not taken,
  // a higher one replaces the first of them.
  t.offer("NEW.ZIP", "B", "", 5);
  EXPECT_EQ(t.row(3).name, "F3.ZIP");
  t.offer("NEW.ZIP", "B", "", 6);
  EXPECT_EQ(t.row(3).name, "NEW.ZIP");
  EXPECT_EQ(t.row(7).name, "F7.ZIP");
  // The replaced name can come in again; the new one cannot.
  t.offer("F3.ZIP", "C", "", 7);
  EXPECT_EQ(t.row(7).name, "F3.ZIP");
  t.offer("new.ZIP", "C", "", 70);
  EXPECT_EQ(names(t), "F0.ZIP9 F1.ZIP8 F2.ZIP7 NEW.ZIP6 F4.ZIP6 F5.ZIP9 F6.ZIP8 F3.ZIP7 ");
}

TEST(top_table, cuts_descriptions_to_65_characters) {
  top_table t(3);
  const std::string d65(65, 'd');
  t.offer("A.ZIP", "", d65, 1);
  t.offer("B.ZIP", "", d65 + "e", 1);
  t.offer("C.ZIP", "", "", 1);
  EXPECT_EQ(t.row(0).description, d65);
  EXPECT_EQ(t.row(1).description, d65);
  EXPECT_EQ(t.row(2).description, "");
}

// The rows after each offer: a long name held turns away its other cases,
// one alike in its first 12 characters is a name of its own, a long name
// takes a short one's row and a short one a long one's, and a long name
// replaced can come back.
TEST(top_table, keeps_names_longer_than_their_slot_whole) {
  struct offer_step {
    const char* name;
    count_t count;
    const char* rows;
  };
  const offer_step steps[] = {
      {"LONGFILENAME1.ZIP", 5, "LONGFILENAME1.ZIP5 0 0 "},
      {"longfilename1.zip", 9, "LONGFILENAME1.ZIP5 0 0 "},
      {"LONGFILENAME2.ZIP", 6, "LONGFILENAME1.ZIP5 LONGFILENAME2.ZIP6 0 "},
      {"SHORT.ZIP", 7, "LONGFILENAME1.ZIP5 LONGFILENAME2.ZIP6 SHORT.ZIP7 "},
      {"S.ZIP", 8, "S.ZIP8 LONGFILENAME2.ZIP6 SHORT.ZIP7 "},
      {"LONGFILENAME1.ZIP", 9, "S.ZIP8 LONGFILENAME1.ZIP9 SHORT.ZIP7 "},
      {"LongFileName1.Zip", 11, "S.ZIP8 LONGFILENAME1.ZIP9 SHORT.ZIP7 "},
      {"LONGFILENAME3.ZIP", 11, "S.ZIP8 LONGFILENAME1.ZIP9 LONGFILENAME3.ZIP11 "},
      {"T.ZIP", 12, "T.ZIP12 LONGFILENAME1.ZIP9 LONGFILENAME3.ZIP11 "},
      {"U.ZIP", 13, "T.ZIP12 U.ZIP13 LONGFILENAME3.ZIP11 "},
      {"longfilename1.zip", 14, "T.ZIP12 U.ZIP13 longfilename1.zip14 "},
  };
  top_table t(3);
  for (const offer_step& step : steps) {
    // Each offer its own area and description, to see they go with the name.
    const std::string text = std::string(step.name) + std::to_string(step.count);
    t.offer(step.name, text, text, step.count);
    EXPECT_EQ(names(t), step.rows) << "after " << text;
    for (size_t x = 0; x < t.size(); ++x) {
      const top_row row = t.row(x);
      if (row.count == 0) continue;
      const std::string expected = std::string(row.name) + std::to_string(row.count);
      EXPECT_EQ(row.area, expected) << "after " << text << ", row " << x;
      EXPECT_EQ(row.description, expected) << "after " << text << ", row " << x;
    }
  }
}

TEST(top_table, one_row_keeps_its_file_until_a_higher_count_comes) {
  top_table t(1);
  t.offer("A.ZIP", "", "", 4);
  t.offer("B.ZIP", "", "", 4);
  t.sort_for_report();
  EXPECT_EQ(names(t), "A.ZIP4 ");
  t.offer("C.ZIP", "", "", 5);
  EXPECT_EQ(names(t), "C.ZIP5 ");
}

TEST(top_table, empty_rows_stay_last) {
  top_table t(5);
  t.offer("A.ZIP", "", "", 1);
  t.offer("B.ZIP", "", "", 2);
  t.sort_for_report();
  EXPECT_EQ(names(t), "B.ZIP2 A.ZIP1 0 0 0 ");
}

// Many offers of names that repeat in any letter case, with few distinct
// counts, into tables of every small size: the same rows in the same order
// as the plain table, before and after sorting. Names run from short ones
// to ones far longer than the listings offer, some alike in their first 12
// characters, and areas are new with each offer or come back.
TEST(top_table, matches_the_plain_table_on_random_offers) {
  using name_maker = std::string (*)(int number);
  using area_maker = std::string (*)(int offer);
  struct offers_case {
    const char* what;
    name_maker name;
    area_maker area;
  };
  const offers_case cases[] = {
      {"short names, a new area each offer",
       [](int number) { return 'F' + std::to_string(number) + ".zip"; },
       [](int offer) { return 'A' + std::to_string(offer); }},
      {"names up to 40 characters, areas that come back",
       [](int number) {
         // Names alike in their first 12 characters, and some of 12 or 13.
         std::string name = number % 3 == 0 ? "SAME12PREFIX" : "N";
         name += std::to_string(number) + ".zip";
         if (number % 5 == 1) name.resize(12, 'x');
         if (number % 5 == 2) name.resize(13, 'y');
         if (number % 7 == 3) name.append(static_cast<size_t>(number % 27), 'L');
         return name;
       },
       [](int offer) { return std::string(offer % 4 == 3 ? "" : "AREA ") + char('A' + offer / 5 % 3); }},
  };
  for (const offers_case& c : cases) {
    std::mt19937 rng(12345);
    for (size_t n = 1; n <= 60; ++n) {
      for (int round = 0; round < 4; ++round) {
        top_table t(static_cast<uint16_t>(n));
        reference_table ref(n);
        std::uniform_int_distribution<int> name_of(0, static_cast<int>(3 * n));
        std::uniform_int_distribution<count_t> count_of(0, round < 2 ? 4 : 40);
        const int offers = static_cast<int>(n) * (round + 1) * 2;
        for (int k = 0; k < offers; ++k) {
          std::string name = c.name(name_of(rng));
          if (rng() % 2) name[name.size() - 3] = 'Z';
          const std::string area = c.area(k);
          const count_t count = count_of(rng);
          t.offer(name, area, area, count);
          ref.offer(name, area, area, count);
        }
        const std::string when =
            std::string(c.what) + ", size " + std::to_string(n) + " round " + std::to_string(round);
        expect_same(t, ref, when);
        t.sort_for_report();
        ref.sort();
        expect_same(t, ref, when + " sorted");
      }
    }
  }
}

// A table whose rows turn over many times: rising counts push out the
// lowest rows while names come back in any letter case, some of them after
// they were pushed out, and others with a count equal to the lowest. The
// rows stay those of the plain table all along.
TEST(top_table, matches_the_plain_table_while_its_rows_turn_over) {
  std::mt19937 rng(77);
  const size_t n = 300;
  top_table t(static_cast<uint16_t>(n));
  reference_table ref(n);
  for (int k = 0; k < 30000; ++k) {
    std::string name = std::to_string(rng() % (3 * n)) + ".ZIP";
    name.insert(name.begin(), rng() % 2 ? 'f' : 'F');
    const count_t count = static_cast<count_t>(k / 16 + rng() % 24);
    t.offer(name, "A", name, count);
    ref.offer(name, "A", name, count);
    if (k % 1000 == 999) expect_same(t, ref, "after offer " + std::to_string(k));
  }
}

// Tables of every shape, up to the largest size: the order after sorting
// is the one the exchange sort gives the rows as they stood, equal counts
// included. The counts come in runs (rising, falling, level or at random)
// over a few or many values, and a second round of offers replaces rows
// so that the table order is not the order of the offers.
TEST(top_table, sorts_every_table_as_the_exchange_sort_does) {
  std::mt19937 rng(2026);
  enum class run_shape { rising, falling, level, random };
  const size_t sizes[] = {0, 1, 2, 3, 5, 8, 13, 31, 64, 200, 5000};
  const count_t spreads[] = {1, 2, 3, 7, 50, 100000};
  for (const size_t n : sizes) {
    const int tables = n >= 5000 ? 4 : 60;
    for (int table = 0; table < tables; ++table) {
      const count_t spread = spreads[rng() % std::size(spreads)];
      const size_t max_run = 1 + rng() % (n + 1);
      std::vector<count_t> counts;
      while (counts.size() < 2 * n) {
        const auto shape = static_cast<run_shape>(rng() % 4);
        const size_t length = 1 + rng() % max_run;
        count_t c = 1 + static_cast<count_t>(rng() % spread);
        for (size_t k = 0; k < length && counts.size() < 2 * n; ++k) {
          counts.push_back(c);
          const count_t step = static_cast<count_t>(rng() % 3);
          if (shape == run_shape::rising) c += step;
          if (shape == run_shape::falling && c > step) c -= step;
          if (shape == run_shape::random) c = 1 + static_cast<count_t>(rng() % spread);
        }
      }
      top_table t(static_cast<uint16_t>(n));
      // The first n offers fill the rows in order; the rest, of higher
      // counts, replace some of the lowest ones.
      const size_t offers = table % 2 ? 2 * n : n;
      for (size_t k = 0; k < offers; ++k) {
        const count_t count = k < n ? counts[k] : counts[k] + spread / 2;
        t.offer('F' + std::to_string(k), "A", "", count);
      }
      std::vector<plain_row> expected;
      for (size_t x = 0; x < t.size(); ++x) expected.push_back(plain(t.row(x)));
      exchange_sort(expected);
      t.sort_for_report();
      ASSERT_EQ(t.size(), expected.size());
      for (size_t x = 0; x < t.size(); ++x) {
        ASSERT_EQ(shown(plain(t.row(x))), shown(expected[x]))
            << "size " << n << " table " << table << " spread " << spread << ", place " << x;
      }
    }
  }
}

}  // namespace
}  // namespace tallier

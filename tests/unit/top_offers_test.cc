// The offers of a listing, kept and made to the top table afterwards: the
// table ends exactly as it would have with the offers made at once.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "top/top_offers.h"
#include "top/top_table.h"

namespace tallier {
namespace {

struct offer {
  std::string name;
  std::string description;
  count_t count;
};

std::vector<std::string> rows_of(top_table& top) {
  top.sort_for_report();
  std::vector<std::string> rows;
  for (size_t x = 0; x < top.size(); ++x) {
    const top_row r = top.row(x);
    rows.push_back(std::string(r.name) + "|" + std::string(r.area) + "|" + std::string(r.description) +
                   "|" + std::to_string(r.count));
  }
  return rows;
}

// Listings of random offers (names that come again in other letter case,
// counts that tie, descriptions longer than the table keeps), each made to
// one table at once and to another through the listing's kept offers.
TEST(top_offers, kept_and_made_later_fill_the_table_as_offers_made_at_once) {
  std::mt19937 random(7);
  for (uint16_t size : {1, 3, 10, 50}) {
    top_table at_once(size), later(size);
    for (int listing = 0; listing < 40; ++listing) {
      const std::string area = "Area " + std::to_string(listing % 7);
      std::vector<offer> offers;
      for (int k = 0; k < 30; ++k) {
        std::string name = "FILE" + std::to_string(random() % 60) + ".ZIP";
        if (random() % 3 == 0) name[0] = 'f';
        offers.push_back({name, std::string(random() % 90, static_cast<char>('a' + k % 26)),
                          static_cast<count_t>(random() % 12)});
      }
      top_offers kept(later.lowest_count());
      for (const offer& o : offers) {
        at_once.offer(o.name, area, o.description, o.count);
        kept.offer(o.name, o.description, o.count);
      }
      kept.make_to(later, area);
    }
    EXPECT_EQ(rows_of(later), rows_of(at_once)) << size;
  }
}

TEST(top_offers, keeps_offers_above_the_floor_in_order_with_descriptions_cut) {
  top_offers kept(2);
  kept.offer("A.ZIP", "one", 2);
  kept.offer("B.ZIP", std::string(80, 'x'), 3);
  kept.offer("C.ZIP", "", 1);
  kept.offer("D.ZIP", "four", 9);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].name, "B.ZIP");
  EXPECT_EQ(kept[0].description, std::string(top_description_width, 'x'));
  EXPECT_EQ(kept[0].count, 3u);
  EXPECT_EQ(kept[1].name, "D.ZIP");
  EXPECT_EQ(kept[1].description, "four");
  EXPECT_EQ(kept[1].count, 9u);
}

}  // namespace
}  // namespace tallier

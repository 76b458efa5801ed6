// The "Top Downloads" report: its exact bytes.
#include <gtest/gtest.h>

#include <string>

#include "top/top_report.h"

namespace tallier {
namespace {

// Place numbers of one to four digits, counts of four and five, names
// shorter than their column, as wide and wider, the area and description
// shown or not, and the line that ends a list not filled.
TEST(top_report_text, exact_bytes_of_each_column) {
  top_table t(1002);
  t.offer("A.ZIP", "Games", "Space game", 12345);
  t.offer("LONGERNAME12.ZIP", "Utils", "", 7);
  t.offer("EXACTLY12.ZP", "", "d", 999);
  for (int k = 0; k < 997; ++k) t.offer('F' + std::to_string(k), "X", "", 5);
  t.offer("LAST.ZIP", "Last", "end", 1);
  t.sort_for_report();

  struct report_case {
    bool shows_area;
    bool shows_description;
    std::string head;  // the rows of places 1 to 3
    std::string tail;  // what follows the name of places 4 to 1000
    std::string last;  // the row of place 1001
  };
  const report_case cases[] = {
      {true, true,
       "  1. <12345> A.ZIP         (Area: Games)\n            Space game\n"
       "  2. <0999> EXACTLY12.ZP  (Area: )\n            d\n"
       "  3. <0007> LONGERNAME12  (Area: Utils)\n            \n",
       "  (Area: X)\n            \n", "1001. <0001> LAST.ZIP      (Area: Last)\n            end\n"},
      {false, true,
       "  1. <12345> A.ZIP        \n            Space game\n"
       "  2. <0999> EXACTLY12.ZP \n            d\n"
       "  3. <0007> LONGERNAME12 \n            \n",
       " \n            \n", "1001. <0001> LAST.ZIP     \n            end\n"},
      {true, false,
       "  1. <12345> A.ZIP         (Area: Games)\n"
       "  2. <0999> EXACTLY12.ZP  (Area: )\n"
       "  3. <0007> LONGERNAME12  (Area: Utils)\n",
       "  (Area: X)\n", "1001. <0001> LAST.ZIP      (Area: Last)\n"},
      {false, false,
       "  1. <12345> A.ZIP        \n"
       "  2. <0999> EXACTLY12.ZP \n"
       "  3. <0007> LONGERNAME12 \n",
       " \n", "1001. <0001> LAST.ZIP     \n"},
  };
  for (const report_case& c : cases) {
    settings cfg;
    cfg.top_title = "Top";
    cfg.top_shows_area = c.shows_area;
    cfg.top_shows_description = c.shows_description;
    std::string expected = "\nTop\n\n" + c.head;
    for (int k = 0; k < 997; ++k) {
      const std::string place = std::to_string(k + 4);
      std::string name = 'F' + std::to_string(k);
      name.resize(12, ' ');
      expected += std::string(3 - std::min<size_t>(3, place.size()), ' ') + place + ". <0005> " + name + c.tail;
    }
    expected += c.last + "\nThere are not enough 'Top Downloads' currently to fill this list.\n\n\n";
    EXPECT_EQ(top_report_text(cfg, t), expected) << c.shows_area << c.shows_description;
  }
}

}  // namespace
}  // namespace tallier

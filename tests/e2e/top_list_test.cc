// The "Top Downloads" report, from the counts in the listings.
#include <gtest/gtest.h>

#include "area_dat.h"
#include "board.h"

namespace {

using e2e::board;
using e2e::contains;
using e2e::dos;
using e2e::mark;

// Two areas, UTILS and GAMES, with one counted file each.
void two_areas(const board& b, const std::string& config) {
  // The caller's settings follow the AREAFILE line, so each must end with its own line end.
  b.config("AREAFILE C:\\MAX\\AREA.DAT\n" + config);
  b.dir.write("MAX/AREA.DAT", e2e::area_dat({{"UTILS", "C:\\UTILS\\", ""}, {"GAMES", "C:\\GAMES\\", ""}}));
  // The number in angle brackets is the download count that ranks the file, and the text after it
  // is the description shown in the report.
  b.dir.write("UTILS/FILES.BBS", "FOO.ZIP  <42> A handy tool\r\n");
  b.dir.write("GAMES/FILES.BBS", "BAR.ARJ  <7> Space game\r\n");
}

TEST(top_list, worked_example) {
  board b;
  two_areas(b, "TOPFILES 3\n");
  e2e::run_result r = b.run({});
  EXPECT_EQ(r.exit_code, 0);
  // No download is counted in this run, so the ranking rests on the counts already in the
  // listings.
  EXPECT_TRUE(contains(r.out, mark + " File counts updated   : 0/0.\n" + mark +
                                  " Writing topfiles list : TOPLIST.TXT\n"));
  // Three places for two files: the highest count comes first, 42 is padded to 0042, and the
  // unfilled place brings the closing sentence.
  EXPECT_EQ(b.dir.read("TOPLIST.TXT"),
            "\r\n"
            "Top Downloads\r\n"
            "\r\n"
            "  1. <0042> FOO.ZIP       (Area: UTILS)\r\n"
            "            A handy tool\r\n"
            "  2. <0007> BAR.ARJ       (Area: GAMES)\r\n"
            "            Space game\r\n"
            "\r\n"
            "There are not enough 'Top Downloads' currently to fill this list.\r\n"
            "\r\n"
            "\r\n");
}

TEST(top_list, settings_and_widths) {
  // `report` is written with plain line ends and converted by dos() when compared.
  const struct {
    const char* what;
    std::string config;
    std::string report;
  } cases[] = {
      {"full table", "TOPFILES 2\n",
       "\nTop Downloads\n\n"
       "  1. <0042> FOO.ZIP       (Area: UTILS)\n"
       "            A handy tool\n"
       "  2. <0007> BAR.ARJ       (Area: GAMES)\n"
       "            Space game\n\n\n"},
      {"no area, no description", "TOPFILES 2\nTOPDONTSHOWAREA\nTOPDONTSHOWDES\nTOPTITLE Most wanted\n",
       "\nMost wanted\n\n"
       "  1. <0042> FOO.ZIP      \n"
       "  2. <0007> BAR.ARJ      \n\n\n"},
      {"one row", "TOPFILES 1\nTOPTITLE\n",
       "\n\n\n"
       "  1. <0042> FOO.ZIP       (Area: UTILS)\n"
       "            A handy tool\n\n\n"},
  };
  for (const auto& c : cases) {
    board b;
    two_areas(b, c.config);
    b.run({});
    // Compares the whole file, so a list that is exactly full must lack the "not enough" sentence,
    // and a TOPTITLE without words must leave an empty line. Without areas the name column keeps
    // its padding: six blanks follow FOO.ZIP.
    EXPECT_EQ(b.dir.read("TOPLIST.TXT"), dos(c.report)) << c.what;
  }
}

TEST(top_list, wide_counts_and_full_names) {
  board b;
  // The name has 12 characters and the count six digits: four digits are a minimum width, so
  // 123456 is printed whole while 99 becomes 0099.
  b.dir.write("FILES/FILES.BBS",
              "TWELVECHARS1  <123456> Twelve characters\r\n"
              "SMALL.ZIP  <99> Small\r\n");
  // A listing named by -d has no area name here, so the report gives its path as the area.
  b.run({"-dC:\\FILES\\FILES.BBS"});
  EXPECT_TRUE(contains(b.dir.read("TOPLIST.TXT"),
                       dos("  1. <123456> TWELVECHARS1  (Area: C:\\FILES\\FILES.BBS)\n"
                           "            Twelve characters\n"
                           "  2. <0099> SMALL.ZIP     (Area: C:\\FILES\\FILES.BBS)\n")));
}

TEST(top_list, nothing_offered) {
  board b;
  // An older report must be replaced even when there is nothing to list.
  b.dir.write("TOPLIST.TXT", "an older report\r\n");
  b.run({});
  EXPECT_EQ(b.dir.read("TOPLIST.TXT"),
            dos("\nTop Downloads\n\n"
                "\nThere are not enough 'Top Downloads' currently to fill this list.\n\n\n"));
}

TEST(top_list, report_that_cannot_be_written) {
  board b;
  e2e::run_result r = b.run({"-oNODIR\\TOP.TXT"});
  // A failed report does not stop the run: it still prints its last line and only the exit code
  // and the error text tell of the failure.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(contains(r.out, mark + " Writing topfiles list : NODIR\\TOP.TXT\n"));
  EXPECT_TRUE(contains(r.out, mark + " End of processing.\n"));
  EXPECT_EQ(r.err, "* Unable to open: NODIR\\TOP.TXT for output!\n");
  // The missing directory is not created to make room for the report.
  EXPECT_FALSE(b.dir.exists("NODIR"));
}

}  // namespace

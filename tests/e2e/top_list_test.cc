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
  b.config("AREAFILE C:\\MAX\\AREA.DAT\n" + config);
  b.dir.write("MAX/AREA.DAT", e2e::area_dat({{"UTILS", "C:\\UTILS\\", ""}, {"GAMES", "C:\\GAMES\\", ""}}));
  b.dir.write("UTILS/FILES.BBS", "FOO.ZIP  <42> A handy tool\r\n");
  b.dir.write("GAMES/FILES.BBS", "BAR.ARJ  <7> Space game\r\n");
}

TEST(top_list, worked_example) {
  board b;
  two_areas(b, "TOPFILES 3\n");
  e2e::run_result r = b.run({});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.out, mark + " File counts updated   : 0/0.\n" + mark +
                                  " Writing topfiles list : TOPLIST.TXT\n"));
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
    EXPECT_EQ(b.dir.read("TOPLIST.TXT"), dos(c.report)) << c.what;
  }
}

TEST(top_list, wide_counts_and_full_names) {
  board b;
  b.dir.write("FILES/FILES.BBS",
              "TWELVECHARS1  <123456> Twelve characters\r\n"
              "SMALL.ZIP  <99> Small\r\n");
  b.run({"-dC:\\FILES\\FILES.BBS"});
  EXPECT_TRUE(contains(b.dir.read("TOPLIST.TXT"),
                       dos("  1. <123456> TWELVECHARS1  (Area: C:\\FILES\\FILES.BBS)\n"
                           "            Twelve characters\n"
                           "  2. <0099> SMALL.ZIP     (Area: C:\\FILES\\FILES.BBS)\n")));
}

TEST(top_list, nothing_offered) {
  board b;
  b.dir.write("TOPLIST.TXT", "an older report\r\n");
  b.run({});
  EXPECT_EQ(b.dir.read("TOPLIST.TXT"),
            dos("\nTop Downloads\n\n"
                "\nThere are not enough 'Top Downloads' currently to fill this list.\n\n\n"));
}

TEST(top_list, report_that_cannot_be_written) {
  board b;
  e2e::run_result r = b.run({"-oNODIR\\TOP.TXT"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(contains(r.out, mark + " Writing topfiles list : NODIR\\TOP.TXT\n"));
  EXPECT_TRUE(contains(r.out, mark + " End of processing.\n"));
  EXPECT_EQ(r.err, "* Unable to open: NODIR\\TOP.TXT for output!\n  NODIR/TOP.TXT: No such file or directory\n");
  EXPECT_FALSE(b.dir.exists("NODIR"));
}

// Names kept out of the top list: the board's master lists, the nodelist.
// Their listings still get their counts.
TEST(top_list, names_kept_out_by_wildcard_and_list_file) {
  const std::string listing = dos(
      "ALLFILES.ZIP  <90> Every file of the board\n"
      "NODELIST.Z51  <80> Nodelist of week 51\n"
      "FOO.ZIP  <42> A handy tool\n"
      "NEWUSER.TXT  <30> Read this first\n"
      "BAR.ARJ  <7> Space game\n");
  std::string sixty;  // more keywords than the 50 of an area list
  for (int i = 0; i < 59; ++i) sixty += "TOPIGNOREFILE NONE" + std::to_string(i) + ".ZIP\n";
  const struct {
    const char* what;
    std::string config;
    std::string list;  // C:\MAX\TOPIGNOR.LST, when not empty
    std::string first_two;
  } cases[] = {
      {"none", "", "", "ALLFILES.ZIP NODELIST.Z51"},
      {"wildcards in any case", "TOPIGNOREFILE allfiles.*\nTOPIGNOREFILE NODELIST.?51 \n", "",
       "FOO.ZIP NEWUSER.TXT"},
      {"the sixtieth keyword", sixty + "TOPIGNOREFILE ALLFILES.ZIP\n", "", "NODELIST.Z51 FOO.ZIP"},
      {"a list file", "TOPIGNORELIST C:\\MAX\\TOPIGNOR.LST\n",
       "; the board's own files\r\n\r\n  ALLFILES.*\r\nNODELIST.*\nnewuser.txt", "FOO.ZIP BAR.ARJ"},
  };
  for (const auto& c : cases) {
    board b;
    b.config("TOPFILES 2\nTOPDONTSHOWDES\nTOPDONTSHOWAREA\n" + c.config);
    b.dir.write("FILES.BBS", listing);
    if (!c.list.empty()) b.dir.write("MAX/TOPIGNOR.LST", c.list);
    e2e::run_result r = b.run({"-dFILES.BBS"});
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    const std::string top = b.dir.read("TOPLIST.TXT");
    const std::string first = c.first_two.substr(0, c.first_two.find(' '));
    const std::string second = c.first_two.substr(c.first_two.find(' ') + 1);
    EXPECT_TRUE(contains(top, "  1. <00")) << c.what;
    EXPECT_TRUE(contains(top, "> " + first + std::string(13 - first.size(), ' ') + "\r\n  2. <00")) << c.what;
    EXPECT_TRUE(contains(top, "> " + second + std::string(13 - second.size(), ' ') + "\r\n\r\n\r\n")) << c.what;
    EXPECT_TRUE(contains(b.dir.read("FILES.BBS"), "ALLFILES.ZIP  <90> Every")) << c.what;
  }
}

TEST(top_list, names_and_lists_shown_and_a_missing_list_ends_with_2) {
  board b;
  b.config("TOPIGNOREFILE ALLFILES.*\nTOPIGNORELIST C:\\NONE.LST\n");
  b.dir.write("FILES.BBS", dos("ALLFILES.ZIP  <90> Every file of the board\nFOO.ZIP  <42> A handy tool\n"));
  e2e::run_result r = b.run({"-dFILES.BBS"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(contains(r.out, mark + " Ignoring topfiles named       : ALLFILES.*\n" + mark +
                                  " Ignoring topfiles listed in   : C:\\NONE.LST\n"));
  EXPECT_EQ(r.err, "* Unable to read: C:\\NONE.LST: No such file or directory\n  " + b.dir.at("NONE.LST") +
                       ": No such file or directory\n");
  // The names that could be read still hold.
  EXPECT_TRUE(contains(b.dir.read("TOPLIST.TXT"), "  1. <0042> FOO.ZIP "));
}

// The top list in colour: written beside the plain one, which stays as it is.
TEST(top_list, ansi_list_beside_the_plain_one) {
  board plain, colour;
  two_areas(plain, "TOPFILES 3\n");
  two_areas(colour, "TOPFILES 3\nTOPANSI C:\\MISC\\TOPLIST.ANS\n");
  colour.dir.write("MISC/TOPLIST.ANS", "an older bulletin\r\n");
  e2e::run_result r = colour.run({});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(contains(r.out, mark + " Writing topfiles list : TOPLIST.TXT\n" + mark +
                                  " Writing ANSI top list : C:\\MISC\\TOPLIST.ANS\n"));
  plain.run({});
  EXPECT_EQ(colour.dir.read("TOPLIST.TXT"), plain.dir.read("TOPLIST.TXT"));
  const std::string ansi = colour.dir.read("MISC/TOPLIST.ANS");
  EXPECT_TRUE(contains(ansi, "\x1b[0;1;37m 1.  \x1b[0;1;33m   42  \x1b[0;1;32mFOO.ZIP       "
                             "\x1b[0;36mUTILS  \x1b[0;37mA handy tool\r\n"));
  EXPECT_TRUE(contains(ansi, "Top Downloads"));
  EXPECT_TRUE(contains(ansi, "\x1b[0;37mThere are not enough 'Top Downloads' currently to fill this list.\r\n"));
  // DOS text: every line feed has its carriage return.
  size_t bare = 0;
  for (size_t i = 0; i < ansi.size(); ++i) bare += ansi[i] == '\n' && (i == 0 || ansi[i - 1] != '\r');
  EXPECT_EQ(bare, 0u);
  EXPECT_EQ(colour.dir.list("MISC"), std::vector<std::string>{"TOPLIST.ANS"});

  // One that cannot be written is named, the run goes on and ends with 2.
  colour.config("TOPANSI C:\\NODIR\\TOP.ANS\n");
  e2e::run_result failed = colour.run({});
  EXPECT_EQ(failed.exit_code, 2);
  EXPECT_EQ(failed.err, "* Unable to open: C:\\NODIR\\TOP.ANS for output!\n  " + colour.dir.at("NODIR/TOP.ANS") +
                            ": No such file or directory\n");
  EXPECT_TRUE(contains(failed.out, mark + " End of processing.\n"));
}

}  // namespace

// The rewriting of listing lines: where the count field goes, what it holds,
// and what is offered to the top table.
#include <gtest/gtest.h>

#include <functional>

#include "listing/line_rewriter.h"

namespace tallier {
namespace {

using setup = std::function<void(configstruct&)>;

void defaults(configstruct&) {}
void nodates(configstruct& cfg) { cfg.skipfiledates = false; }
setup column(uint16_t c) {
  return [c](configstruct& cfg) { cfg.insert_override = c; };
}

struct line_case {
  const char* what;
  setup config;
  std::string in;
  std::string out;
  count_t hits;        // 1 when the name was found in the download table
  count_t offered;     // the count offered to the top table; 0 for none
  std::string filedesc;  // the description offered
};

class rewriter_test : public testing::Test {
 protected:
  rewriter_test() : dlfiles(100) {
    for (int i = 0; i < 3; ++i) dlfiles.update_list("C:\\FILES\\", "EDITOR.ZIP", "05 Oct 09:41:07");
    for (int i = 0; i < 2; ++i) dlfiles.update_list("C:\\FILES\\", "GAMES12.ZIP", "05 Oct 09:41:07");
  }

  void check(const line_case& c) {
    configstruct cfg;
    c.config(cfg);
    line_rewriter rewriter(cfg);
    top_table topfiles(10);
    listing_state state;
    state.current_area = "Uploads";
    std::string outbuf;
    rewriter.parse_updatefile(c.in, outbuf, dlfiles, topfiles, state);
    EXPECT_EQ(outbuf, c.out) << c.what;
    EXPECT_EQ(state.hits, c.hits) << c.what;
    const TOPTYPE& offer = topfiles.row(0);
    EXPECT_EQ(offer.topcount, c.offered) << c.what;
    EXPECT_EQ(offer.dldes, c.filedesc) << c.what;
    if (c.offered != 0) {
      EXPECT_EQ(offer.dlfn, c.in.substr(0, c.in.find(' '))) << c.what;
      EXPECT_EQ(offer.dlarea, "Uploads") << c.what;
    }
  }

  download_table dlfiles;
};

TEST_F(rewriter_test, worked_examples) {
  const line_case cases[] = {
      {"new field", defaults, "EDITOR.ZIP   Full-screen text editor",
       "EDITOR.ZIP   <3> Full-screen text editor", 1, 3, "Full-screen text editor"},
      {"old field updated", defaults, "EDITOR.ZIP   <12> Full-screen text editor",
       "EDITOR.ZIP   <15> Full-screen text editor", 1, 15, "Full-screen text editor"},
      {"date column", defaults, "GAMES12.ZIP  12-01-93  Collection of games",
       "GAMES12.ZIP  12-01-93  <2> Collection of games", 1, 2, "Collection of games"},
      {"date column, -nodates", nodates, "GAMES12.ZIP  12-01-93  Collection of games",
       "GAMES12.ZIP  <2> 12-01-93  Collection of games", 1, 2, "12-01-93  Collection of games"},
      {"never downloaded", defaults, "UTILS.ARJ  Disk utilities", "UTILS.ARJ  <0> Disk utilities", 0, 0,
       ""},
      {"leading blank", defaults, " continued description of the entry above",
       " continued description of the entry above", 0, 0, ""},
      {"reserved first character", defaults, "=== New uploads ===", "=== New uploads ===", 0, 0, ""},
      {"bracket text", defaults, "UTILS.ARJ  Disk utilities [needs 386]",
       "UTILS.ARJ  <0> Disk utilities [needs 386]", 0, 0, ""},
      {"directive", defaults, "UTILS.ARJ  /b Disk utilities", "UTILS.ARJ  /b <0> Disk utilities", 0, 0,
       ""},
      {"four digits, zeros",
       [](configstruct& cfg) {
         cfg.countdigits = 4;
         cfg.leadingzeros = true;
         cfg.dlformat = "%04d";
       },
       "EDITOR.ZIP   Full-screen text editor", "EDITOR.ZIP   <0003> Full-screen text editor", 1, 3,
       "Full-screen text editor"},
      {"three places",
       [](configstruct& cfg) {
         cfg.countdigits = 3;
         cfg.dlformat = "%3d";
       },
       "EDITOR.ZIP   Full-screen text editor", "EDITOR.ZIP   <  3> Full-screen text editor", 1, 3,
       "Full-screen text editor"},
  };
  for (const line_case& c : cases) check(c);
}

TEST_F(rewriter_test, which_lines_are_file_entries) {
  const line_case cases[] = {
      {"five characters", defaults, "AB Cd", "AB Cd", 0, 0, ""},
      {"six characters", defaults, "AB Cde", "AB <0> Cde", 0, 0, ""},
      {"empty line", defaults, "", "", 0, 0, ""},
      {"control character first", defaults, "\tEDITOR.ZIP Full", "\tEDITOR.ZIP Full", 0, 0, ""},
      {"high byte first", defaults, "\x82" "DITOR.ZIP Full", "\x82" "DITOR.ZIP Full", 0, 0, ""},
      {"DEL first", defaults, "\x7F" "DITOR.ZIP Full", "\x7F" "DITOR.ZIP Full", 0, 0, ""},
      {"quote", defaults, "\"EDITOR.ZIP Full", "\"EDITOR.ZIP Full", 0, 0, ""},
      {"comma", defaults, ",EDITOR.ZIP Full", ",EDITOR.ZIP Full", 0, 0, ""},
      {"less-than", defaults, "<EDITOR.ZIP Full", "<EDITOR.ZIP Full", 0, 0, ""},
      {"greater-than", defaults, ">EDITOR.ZIP Full", ">EDITOR.ZIP Full", 0, 0, ""},
      {"backslash", defaults, "\\EDITOR.ZIP Full", "\\EDITOR.ZIP Full", 0, 0, ""},
      {"bar", defaults, "|EDITOR.ZIP Full", "|EDITOR.ZIP Full", 0, 0, ""},
      {"hyphen separator", defaults, "--- New uploads", "--- <0> New uploads", 0, 0, ""},
      {"name of 12", defaults, "ABCDEFGH.ZIP Desc", "ABCDEFGH.ZIP <0> Desc", 0, 0, ""},
      {"name of 13", defaults, "ABCDEFGHI.ZIP Desc", "ABCDEFGHI.ZIP Desc", 0, 0, ""},
      {"name of 1", defaults, "A Description", "A Description", 0, 0, ""},
      {"no blank", defaults, "EDITOR.ZIP", "EDITOR.ZIP", 0, 0, ""},
      {"tab makes the name long", defaults, "EDITOR.ZIP\tFull-screen text", "EDITOR.ZIP\tFull-screen text",
       0, 0, ""},
      {"tab inside a short name", defaults, "AB\tC Desc", "AB\tC <0> Desc", 0, 0, ""},
      {"no letter after the name", defaults, "EDITOR.ZIP  12345 <7>", "EDITOR.ZIP  12345 <7>", 0, 0, ""},
      {"no letter, -nodates", nodates, "EDITOR.ZIP  12345", "EDITOR.ZIP  <3> 12345", 1, 3, "12345"},
      {"only blanks after the name, -nodates", nodates, "EDITOR.ZIP    ", "EDITOR.ZIP    ", 0, 0, ""},
      {"letter case ignored", defaults, "editor.zip   Full", "editor.zip   <3> Full", 1, 3, "Full"},
      {"high byte is no letter", defaults, "EDITOR.ZIP   \x82t text", "EDITOR.ZIP   \x82<3> t text", 1, 3,
       "t text"},
      {"high byte, -nodates", nodates, "EDITOR.ZIP   \x82t text", "EDITOR.ZIP   <3> \x82t text", 1, 3,
       "\x82t text"},
      {"NUL is an ordinary byte", defaults, std::string("EDITOR.ZIP \0 Full", 17),
       std::string("EDITOR.ZIP \0 <3> Full", 21), 1, 3, "Full"},
      {"slash last ends the scan", defaults, "EDITOR.ZIP 12 /", "EDITOR.ZIP 12 /", 0, 0, ""},
      {"directive before the description", defaults, "EDITOR.ZIP   /bFull text",
       "EDITOR.ZIP   /b<3> Full text", 1, 3, "Full text"},
      {"directives not skipped", [](configstruct& cfg) { cfg.maxdirectives = false; },
       "UTILS.ARJ  /b Disk utilities", "UTILS.ARJ  /<0> b Disk utilities", 0, 0, ""},
  };
  for (const line_case& c : cases) check(c);
}

TEST_F(rewriter_test, count_fields) {
  const line_case cases[] = {
      {"blanks around the digits", defaults, "EDITOR.ZIP   < 12 > Full", "EDITOR.ZIP   <15> Full", 1, 15,
       "Full"},
      {"square opening", defaults, "EDITOR.ZIP   [12> Full", "EDITOR.ZIP   <15> Full", 1, 15, "Full"},
      {"angle closed by square", defaults, "EDITOR.ZIP   <12] Full", "EDITOR.ZIP   <15> Full", 1, 15,
       "Full"},
      {"empty brackets", defaults, "EDITOR.ZIP   <> Full", "EDITOR.ZIP   <3> Full", 1, 3, "Full"},
      {"blank brackets", defaults, "EDITOR.ZIP   <  > Full", "EDITOR.ZIP   <3> Full", 1, 3, "Full"},
      {"two numbers: the first counts", defaults, "EDITOR.ZIP   <1 2> Full", "EDITOR.ZIP   <4> Full", 1,
       4, "Full"},
      {"minus sign is no count", defaults, "EDITOR.ZIP   <-1> Full", "EDITOR.ZIP   <-1> <3> Full", 1, 3,
       "Full"},
      {"letter is no count", defaults, "EDITOR.ZIP   <a1> Full", "EDITOR.ZIP   <<3> a1> Full", 1, 3,
       "a1> Full"},
      {"field at the end", defaults, "EDITOR.ZIP   Full <12>", "EDITOR.ZIP   Full <15> ", 1, 15, ""},
      {"only a blank goes with the old field", defaults, "EDITOR.ZIP   [12]Full-screen text editor",
       "EDITOR.ZIP   <15> Full-screen text editor", 1, 15, "Full-screen text editor"},
      {"a tab after the old field stays", defaults, "EDITOR.ZIP   <12>\tFull",
       "EDITOR.ZIP   <15> \tFull", 1, 15, "\tFull"},
      {"closing before opening", defaults, "EDITOR.ZIP   Text -> see <4>",
       "EDITOR.ZIP   <3> Text -> see <4>", 1, 3, "Text -> see <4>"},
      {"old count only", defaults, "UTILS.ARJ  <7> Disk utilities", "UTILS.ARJ  <7> Disk utilities", 0, 7,
       "Disk utilities"},
      {"old count saturates", defaults, "UTILS.ARJ  <99999999999> Disk",
       "UTILS.ARJ  <4294967295> Disk", 0, 4294967295u, "Disk"},
      {"sum saturates", defaults, "EDITOR.ZIP <4294967294> Disk", "EDITOR.ZIP <4294967295> Disk", 1,
       4294967295u, "Disk"},
      {"foreign brackets are not found again",
       [](configstruct& cfg) {
         cfg.openbracket = '(';
         cfg.closebracket = ") ";
       },
       "EDITOR.ZIP   (3) Full", "EDITOR.ZIP   (3) (3) Full", 1, 3, "Full"},
      {"configured search sets",
       [](configstruct& cfg) {
         cfg.searchopen = '(';
         cfg.searchclose = ')';
       },
       "EDITOR.ZIP   (12) Full <4>", "EDITOR.ZIP   <15> Full <4>", 1, 15, "Full <4>"},
  };
  for (const line_case& c : cases) check(c);
}

TEST_F(rewriter_test, insert_column) {
  const line_case cases[] = {
      {"inside a word", column(16), "EDITOR.ZIP   Full-screen text editor",
       "EDITOR.ZIP   Fu<3> ll-screen text editor", 1, 3, "ll-screen text editor"},
      {"a field keeps its place", column(5), "EDITOR.ZIP   <12> Full", "EDITOR.ZIP   <15> Full", 1, 15,
       "Full"},
      {"beyond the end", column(40), "EDITOR.ZIP   Full", "EDITOR.ZIP   Full", 1, 3, ""},
      {"right after the end", column(18), "EDITOR.ZIP   Full", "EDITOR.ZIP   Full<3> ", 1, 3, ""},
      {"column 1", column(1), "EDITOR.ZIP   Full", "<3> EDITOR.ZIP   Full", 1, 3,
       "EDITOR.ZIP   Full"},
      {"column 1, next run", column(1), "<3> EDITOR.ZIP   Full", "<3> EDITOR.ZIP   Full", 0, 0, ""},
  };
  for (const line_case& c : cases) check(c);
}

TEST_F(rewriter_test, offers_only_when_allowed) {
  configstruct cfg;
  line_rewriter rewriter(cfg);
  top_table topfiles(10);
  listing_state state;
  state.write_topfile = false;
  std::string outbuf;
  rewriter.parse_updatefile("EDITOR.ZIP   Full", outbuf, dlfiles, topfiles, state);
  EXPECT_EQ(outbuf, "EDITOR.ZIP   <3> Full");
  EXPECT_EQ(state.hits, 1u);
  EXPECT_EQ(topfiles.row(0).topcount, 0u);
}

TEST(rewriter, adds_downloads_of_every_spelling) {
  download_table dlfiles(10);
  dlfiles.update_list("", "editor.zip", "");
  for (int i = 0; i < 3; ++i) dlfiles.update_list("", "EDITOR.ZIP", "");
  configstruct cfg;
  line_rewriter rewriter(cfg);
  top_table topfiles(10);
  listing_state state;
  std::string outbuf;
  rewriter.parse_updatefile("Editor.Zip  <1> Full", outbuf, dlfiles, topfiles, state);
  EXPECT_EQ(outbuf, "Editor.Zip  <5> Full");
  EXPECT_EQ(state.hits, 1u);
}

// A field written inside or behind brackets that hold no count is read back
// by the next run: the count goes on adding up and no second field appears.
TEST(rewriter, reads_back_its_own_field_behind_other_brackets) {
  download_table dlfiles(10);
  for (int i = 0; i < 2; ++i) dlfiles.update_list("", "GAME.ZIP", "");
  struct row {
    setup config;
    std::string in;
    std::string first;
    std::string third;
  } rows[] = {
      {defaults, "GAME.ZIP  [Win] Fun game", "GAME.ZIP  [<2> Win] Fun game", "GAME.ZIP  [<6> Win] Fun game"},
      {defaults, "GAME.ZIP  <NEW> Fun game", "GAME.ZIP  <<2> NEW> Fun game", "GAME.ZIP  <<6> NEW> Fun game"},
      {column(15), "GAME.ZIP  <a> Fun game", "GAME.ZIP  <a> <2> Fun game", "GAME.ZIP  <a> <6> Fun game"},
      // A bracketed number away from the insertion point stays text, as
      // the first search leaves it.
      {defaults, "GAME.ZIP  Fun -> see <4>", "GAME.ZIP  <2> Fun -> see <4>",
       "GAME.ZIP  <6> Fun -> see <4>"},
  };
  for (const row& r : rows) {
    configstruct cfg;
    r.config(cfg);
    line_rewriter rewriter(cfg);
    top_table topfiles(10);
    listing_state state;
    std::string line = r.in, outbuf;
    rewriter.parse_updatefile(line, outbuf, dlfiles, topfiles, state);
    EXPECT_EQ(outbuf, r.first);
    for (int run = 2; run <= 3; ++run) {
      line = outbuf;
      rewriter.parse_updatefile(line, outbuf, dlfiles, topfiles, state);
    }
    EXPECT_EQ(outbuf, r.third);
  }
}

// The length limit: a line whose field might not fit gives up its last
// countdigits + 3 characters.
TEST(rewriter, cuts_a_line_near_the_limit) {
  configstruct cfg;
  cfg.countdigits = 4;
  cfg.dlformat = "%4d";
  line_rewriter rewriter(cfg);
  std::string line;
  for (int i = 0; i < 250; ++i) line += static_cast<char>('a' + i % 26);
  std::string out;
  rewriter.update_filelist(7, 20, line, out);
  EXPECT_EQ(out, line.substr(0, 20) + "<   7> " + line.substr(20, 223));
  // The insertion point inside the cut-off end: what lies between the cut
  // and the point is dropped.
  rewriter.update_filelist(7, 245, line, out);
  EXPECT_EQ(out, line.substr(0, 243) + "<   7> " + line.substr(245));
  rewriter.update_filelist(7, 250, line, out);
  EXPECT_EQ(out, line.substr(0, 243) + "<   7> ");
  rewriter.update_filelist(7, 251, line, out);
  EXPECT_EQ(out, line);
  // 248 + 7 fits in 255: nothing is cut.
  rewriter.update_filelist(7, 20, line.substr(0, 248), out);
  EXPECT_EQ(out, line.substr(0, 20) + "<   7> " + line.substr(20, 228));
  // A count wider than the room reserved makes a longer line, kept whole.
  rewriter.update_filelist(123456789, 20, line.substr(0, 249), out);
  EXPECT_EQ(out, line.substr(0, 20) + "<123456789> " + line.substr(20, 222));
}

TEST(rewriter, refuses_formats_it_does_not_know) {
  configstruct cfg;
  cfg.dlformat = "%s%n";
  line_rewriter rewriter(cfg);
  std::string out;
  rewriter.update_filelist(42, 0, "x", out);
  EXPECT_EQ(out, "<42> x");
}

}  // namespace
}  // namespace tallier

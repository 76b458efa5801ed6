// Listings rewritten from the command line: the lines written, the files
// each mode leaves behind, and the include list.
#include <gtest/gtest.h>

#include "board.h"
#include "worked_examples.h"

namespace {

using e2e::board;
using e2e::contains;
using e2e::dos;
using e2e::mark;

// Feeds listings to the program with -d or INCLUDEAREA and compares the bytes of the listing, its
// .BAK and the top list afterwards. No user log is read, so a count that appears comes from the
// listing's own field, or is 0 where there was none. The line tests put rows of input and expected
// output through a fresh board each; the mode tests repeat one small listing under backup, test
// and no-update settings, with both values of TALLIER_NO_EXCHANGE. The last tests cover which
// listings are taken, in what order, and which of them reach the top list.
struct example {
  const char* what;
  std::string config;
  std::vector<std::string> args;
  // Both texts use bare line feeds; dos() makes them CR LF before they are written or compared.
  std::string in;
  std::string out;
};

// The lines of the board's examples whose counts come from the listing
// itself (no user log is read).
TEST(listing_lines, examples_line_for_line) {
  // In the default rows a new field goes behind the name and behind a date or /b that follows it.
  // [15] is taken as an old count and rewritten as <15> with a blank after it, while [needs 386]
  // is no number and stays text. A line that starts with a blank or with === is left alone, but
  // "--- New uploads" counts as an entry. With -i16 the field starts at column 16, after the 15
  // characters "EDITOR.ZIP   Fu", yet an existing <7> keeps its place. In the last row only the
  // search brackets are recognised, so (12) becomes [12] and <4> remains description.
  const example examples[] = {
      {"defaults", "", {},
       "EDITOR.ZIP   Full-screen text editor\n"
       "EDITOR.ZIP   <12> Full-screen text editor\n"
       "GAMES12.ZIP  12-01-93  Collection of games\n"
       "UTILS.ARJ  Disk utilities\n"
       " continued description of the entry above\n"
       "=== New uploads ===\n"
       "UTILS.ARJ  Disk utilities [needs 386]\n"
       "UTILS.ARJ  /b Disk utilities\n"
       "FULL.ZIP     [15]Full-screen text editor\n"
       "--- New uploads\n",
       "EDITOR.ZIP   <0> Full-screen text editor\n"
       "EDITOR.ZIP   <12> Full-screen text editor\n"
       "GAMES12.ZIP  12-01-93  <0> Collection of games\n"
       "UTILS.ARJ  <0> Disk utilities\n"
       " continued description of the entry above\n"
       "=== New uploads ===\n"
       "UTILS.ARJ  <0> Disk utilities [needs 386]\n"
       "UTILS.ARJ  /b <0> Disk utilities\n"
       "FULL.ZIP     <15> Full-screen text editor\n"
       "--- <0> New uploads\n"},
      {"-nodates", "", {"-nodates"}, "GAMES12.ZIP  12-01-93  Collection of games\n",
       "GAMES12.ZIP  <0> 12-01-93  Collection of games\n"},
      {"NODATES", "NODATES\n", {}, "GAMES12.ZIP  12-01-93  Collection of games\n",
       "GAMES12.ZIP  <0> 12-01-93  Collection of games\n"},
      {"insert column", "", {"-i16"}, "EDITOR.ZIP   Full-screen text editor\nEDITOR.ZIP   <7> Full\n",
       "EDITOR.ZIP   Fu<0> ll-screen text editor\nEDITOR.ZIP   <7> Full\n"},
      {"other brackets", "OPENBRACKET [\nCLOSEBRACKET ]\nSEARCHOPEN (\nSEARCHCLOSE )\n", {},
       "EDITOR.ZIP   (12) Full <4>\n", "EDITOR.ZIP   [12] Full <4>\n"},
  };
  // The rows move to a vector because the count formats are appended to them.
  std::vector<example> cases(std::begin(examples), std::end(examples));
  // The count format: an old field of 3 written back in each.
  for (const worked::count_format_row& f : worked::count_formats) {
    // The configuration text doubles as the label, so a failure shows which format it was.
    cases.push_back({f.config, f.config, {}, "EDITOR.ZIP   <3> Full-screen text editor\n",
                     "EDITOR.ZIP   " + std::string(f.field) + " Full-screen text editor\n"});
  }
  for (const example& x : cases) {
    board b;
    b.config(x.config);
    b.dir.write("FILES/FILES.BBS", dos(x.in));
    std::vector<std::string> args = x.args;
    args.push_back("-dC:\\FILES\\FILES.BBS");
    e2e::run_result r = b.run(args);
    EXPECT_EQ(r.exit_code, 0) << x.what;
    EXPECT_EQ(r.err, "") << x.what;
    EXPECT_EQ(b.dir.read("FILES/FILES.BBS"), dos(x.out)) << x.what;
    EXPECT_EQ(b.dir.read("FILES/FILES.BAK"), dos(x.in)) << x.what;
  }
}

TEST(listing_lines, bad_bytes_and_lines_of_any_length) {
  board b;
  // 10 + 290 = 300 characters: too long to be given a field, so the line is expected back
  // unchanged.
  const std::string long_line = "LONG.ZIP  " + std::string(290, 'x');
  // The letters run through the alphabet by position, so a lost or shifted character shows up in
  // the comparison.
  std::string line254 = "E254.ZIP  ";
  while (line254.size() < 254) line254 += static_cast<char>('a' + line254.size() % 26);
  // The NUL line needs its explicit length of 14, or the string would end at the NUL. The literal
  // is split after \x1A because the A of AFTER would otherwise be read as another hex digit.
  const std::string in = std::string("BIN.ZIP  \x01\x02\xFF data\r\n") +
                         std::string("NUL.ZIP  \0 x\r\n", 14) +
                         long_line + "\r\n" +
                         line254 + "\r\n" +
                         "CR.ZIP  a\rb\r\n"
                         "\r\n"
                         "LF.ZIP  only a line feed\n"
                         "LAST.ZIP  no line end\x1A" "AFTER.ZIP  kept as it is\r\n";
  b.dir.write("FILES/FILES.BBS", in);
  e2e::run_result r = b.run({"-dC:\\FILES\\FILES.BBS"});
  EXPECT_EQ(r.exit_code, 0);
  // A line of 254 characters is one entry: it gives up 3 characters for its
  // field and gains no empty line after it.
  const std::string rewritten254 = line254.substr(0, 10) + "<0> " + line254.substr(10, 241);
  // The 254-character line keeps its first 10 characters, gains the 4 of the field and 241 of its
  // 244 description characters, 255 in all. The NUL line grows from 14 to 18 bytes. A carriage
  // return inside a line is dropped, and a bare line feed becomes CR LF. The text before \x1A is
  // an entry that gets a line end; from \x1A on, the bytes are carried over untouched.
  EXPECT_EQ(b.dir.read("FILES/FILES.BBS"),
            std::string("BIN.ZIP  \x01\x02\xFF <0> data\r\n") +
                std::string("NUL.ZIP  \0 <0> x\r\n", 18) +
                long_line + "\r\n" +
                rewritten254 + "\r\n"
                "CR.ZIP  <0> ab\r\n"
                "\r\n"
                "LF.ZIP  <0> only a line feed\r\n"
                "LAST.ZIP  <0> no line end\r\n"
                "\x1A" "AFTER.ZIP  kept as it is\r\n");
  EXPECT_EQ(b.dir.read("FILES/FILES.BAK"), in);
  EXPECT_TRUE(contains(r.out, mark + " Area: C:\\FILES\\FILES.BBS    0 file(s) hit.\n"));
}

// A last line without a line end gains CR LF only when it is rewritten as an entry: "AB Cde" does,
// "x" stays one byte. An empty listing stays empty and still gets its backup.
TEST(listing_lines, short_last_lines) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"x", "x"},
      {"AB Cde", "AB <0> Cde\r\n"},
      {"\n\n", "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    board b;
    b.dir.write("FILES/FILES.BBS", c.in);
    e2e::run_result r = b.run({"-dC:\\FILES\\FILES.BBS"});
    EXPECT_EQ(b.dir.read("FILES/FILES.BBS"), c.out) << c.in;
    EXPECT_EQ(b.dir.read("FILES/FILES.BAK"), c.in) << c.in;
  }
}

// What each mode leaves of the listing, its backup and the swap file, with
// the atomic exchange and with the three renames.
class listing_modes : public testing::TestWithParam<const char*> {
 protected:
  // The parameter is the value of the variable itself, and the expectations are the same for both
  // values.
  std::map<std::string, std::string> env() const { return {{"TALLIER_NO_EXCHANGE", GetParam()}}; }
};

const std::string old_listing = "UTILS.ARJ  Disk utilities\r\n";
const std::string new_listing = "UTILS.ARJ  <0> Disk utilities\r\n";

TEST_P(listing_modes, normal) {
  board b;
  b.dir.write("FILES/FILES.BBS", old_listing);
  b.dir.write("FILES/FILES.BAK", "an older backup\r\n");
  e2e::run_result r = b.run({"-dC:\\FILES\\FILES.BBS"}, env());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(contains(r.out, mark + " Area: C:\\FILES\\FILES.BBS    0 file(s) hit.\n" + mark +
                                  " File counts updated   : 0/0.\n"));
  EXPECT_EQ(b.dir.read("FILES/FILES.BBS"), new_listing);
  EXPECT_EQ(b.dir.read("FILES/FILES.BAK"), old_listing);
  // The full directory list also proves that no swap file is left behind.
  EXPECT_EQ(b.dir.list("FILES"), (std::vector<std::string>{"FILES.BAK", "FILES.BBS"}));
}

TEST_P(listing_modes, normal_without_backups) {
  board b;
  b.config("NOBAKFILES\n");
  b.dir.write("FILES/FILES.BBS", old_listing);
  e2e::run_result r = b.run({"-dC:\\FILES\\FILES.BBS"}, env());
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(contains(r.out, mark + " *.BAK files will be deleted.\n"));
  EXPECT_EQ(b.dir.read("FILES/FILES.BBS"), new_listing);
  EXPECT_EQ(b.dir.list("FILES"), (std::vector<std::string>{"FILES.BBS"}));
}

// Test mode puts the would-be listing into the .BAK, even under NOBAKFILES and over an older
// backup, and leaves the listing alone.
TEST_P(listing_modes, test_mode_twice) {
  board b;
  b.config("NOBAKFILES\n");
  b.dir.write("FILES/FILES.BBS", old_listing);
  b.dir.write("FILES/FILES.BAK", "an older backup\r\n");
  e2e::run_result r = b.run({"-t", "-dC:\\FILES\\FILES.BBS"}, env());
  EXPECT_TRUE(contains(r.out, mark + " TEST MODE: only .BAK files will be written.\n"));
  EXPECT_EQ(b.dir.read("FILES/FILES.BAK"), new_listing);
  // The count changes between the runs so that a .BAK left over from the first one, with <0>,
  // cannot pass for the result of the second.
  b.dir.write("FILES/FILES.BBS", "UTILS.ARJ  <5> Disk utilities\r\n");
  r = b.run({"-t", "-dC:\\FILES\\FILES.BBS"}, env());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(b.dir.read("FILES/FILES.BBS"), "UTILS.ARJ  <5> Disk utilities\r\n");
  EXPECT_EQ(b.dir.read("FILES/FILES.BAK"), "UTILS.ARJ  <5> Disk utilities\r\n");
  EXPECT_EQ(b.dir.list("FILES"), (std::vector<std::string>{"FILES.BAK", "FILES.BBS"}));
}

// -noupdate outranks both -t, which would write the .BAK, and NOBAKFILES, which would delete it:
// the older backup survives in both rounds.
TEST_P(listing_modes, no_update_with_and_without_test_mode) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-noupdate"}, std::vector<std::string>{"-noupdate", "-t"}}) {
    board b;
    b.config("NOBAKFILES\n");
    b.dir.write("FILES/FILES.BBS", "UTILS.ARJ  <5> Disk utilities\r\n");
    b.dir.write("FILES/FILES.BAK", "an older backup\r\n");
    std::vector<std::string> all = args;
    all.push_back("-dC:\\FILES\\FILES.BBS");
    e2e::run_result r = b.run(all, env());
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(contains(r.out, mark + " FILES listings will not be modified.\n" + mark +
                                    " Including file listing"));
    EXPECT_TRUE(contains(r.out, mark + " Area: C:\\FILES\\FILES.BBS    0 file(s) hit.\n"));
    EXPECT_EQ(b.dir.read("FILES/FILES.BBS"), "UTILS.ARJ  <5> Disk utilities\r\n");
    EXPECT_EQ(b.dir.read("FILES/FILES.BAK"), "an older backup\r\n");
    // The files are still offered: the top list ranks the listing's count.
    EXPECT_TRUE(contains(b.dir.read("TOPLIST.TXT"), "  1. <0005> UTILS.ARJ    "));
  }
}

INSTANTIATE_TEST_SUITE_P(exchange, listing_modes, testing::Values("0", "1"));

// The -d listings come first, in command line order, then the INCLUDEAREA ones in configuration
// order. A missing included listing is reported as N/A and on the error output, and the run still
// ends with 0.
TEST(include_list, lists_paths_case_and_order) {
  board b;
  b.config(
      "EXCLUDEAREA c:\\files\\old.bbs\n"
      "IGNOREAREA C:\\FILES\\PRIVATE.BBS\n"
      "INCLUDEAREA C:\\FILES\\OLD.BBS\n"
      "INCLUDEAREA C:\\FILES\\PRIVATE.BBS\n"
      "INCLUDEAREA C:\\FILES\\MISSING.BBS\n");
  // The excluded and the top-ignored listing hold the highest counts, 9 and 8. PUBLIC.ZIP can
  // therefore lead the top list with 7 only if both are kept out of it.
  b.dir.write("FILES/OLD.BBS", "OLD.ZIP  <9> Old file\r\n");
  b.dir.write("FILES/PRIVATE.BBS", "SECRET.ZIP  <8> Private file\r\n");
  b.dir.write("FILES/VERY/LONG/DIRECTORY/NAMES/FILES.BBS", "PUBLIC.ZIP  <7> Public file\r\n");
  b.dir.write("FILES/SLASH.BBS", "SLASH.ZIP  <6> Slashed\r\n");
  e2e::run_result r = b.run({"-dC:\\FILES\\VERY\\LONG\\DIRECTORY\\NAMES\\FILES.BBS", "-dC:/FILES/SLASH.BBS"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.out,
                       mark + " Area: C:\\FILES\\VERY\\LONG\\DIRECTORY\\NAMES\\FILES.BBS    0 file(s) hit.\n" +
                           mark + " Area: C:/FILES/SLASH.BBS    0 file(s) hit.\n" +
                           mark + " Area: C:\\FILES\\OLD.BBS      Excluded.\n" +
                           mark + " Area: C:\\FILES\\PRIVATE.BBS    0 file(s) hit.\n" +
                           mark + " Area: C:\\FILES\\MISSING.BBS\tN/A\n" +
                           mark + " File counts updated   : 0/0.\n"));
  EXPECT_EQ(r.err, "\t* Unable to open: C:\\FILES\\MISSING.BBS!\n  " + b.dir.at("FILES/MISSING.BBS") +
                       ": No such file or directory\n");
  // OLD.BBS has no .BAK because an excluded listing is not rewritten; PRIVATE.BBS has one because
  // IGNOREAREA keeps it out of the top list only.
  EXPECT_EQ(b.dir.list("FILES"), (std::vector<std::string>{"OLD.BBS", "PRIVATE.BAK", "PRIVATE.BBS",
                                                           "SLASH.BAK", "SLASH.BBS", "VERY"}));
  EXPECT_EQ(b.dir.read("FILES/PRIVATE.BBS"), "SECRET.ZIP  <8> Private file\r\n");
  // The top list: no file of the top-ignored listing, the area of a long
  // path cut to 40 characters, a path with slashes as given.
  EXPECT_EQ(b.dir.read("TOPLIST.TXT"),
            dos("\nTop Downloads\n\n"
                "  1. <0007> PUBLIC.ZIP    (Area: C:\\FILES\\VERY\\LONG\\DIRECTORY\\NAMES\\FILES)\n"
                "            Public file\n"
                "  2. <0006> SLASH.ZIP     (Area: C:/FILES/SLASH.BBS)\n"
                "            Slashed\n"
                "\nThere are not enough 'Top Downloads' currently to fill this list.\n\n\n"));
}

TEST(include_list, bare_name_uses_the_current_directory) {
  board b;
  b.dir.write("FILES.BBS", old_listing);
  e2e::run_result r = b.run({"-dFILES.BBS"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(b.dir.read("FILES.BBS"), new_listing);
  EXPECT_EQ(b.dir.read("FILES.BAK"), old_listing);
  // The swap file of a bare name would also stand in the current directory, so it must be gone
  // after the run.
  EXPECT_FALSE(b.dir.exists("TEMP.SWP"));
}

}  // namespace

// The walk over the areas of AREA.DAT: the console line of each area, the
// top-ignore and exclusion lists, and area files that are short, empty or
// broken.
#include <gtest/gtest.h>

#include "area_dat.h"
#include "board.h"

namespace {

using e2e::area;
using e2e::board;
using e2e::contains;
using e2e::dos;
using e2e::mark;

// `shown` comes ready for its column: an area's name is already filled up with dots, a listing
// given by path stands as it is.
std::string area_line(const std::string& shown, const std::string& result) {
  return mark + " Area: " + shown + result;
}

const std::string hits0 = "    0 file(s) hit.\n";
const std::string reading = mark + " Reading Area File             : C:\\MAX\\AREA.DAT\n";
// The tests join their pieces into one string that ends here, so a missing or extra area line in
// between breaks the match.
const std::string closing = mark + " File counts updated   : 0/0.\n";

TEST(area_walk, console_lines_of_every_kind_of_area) {
  board b;
  // Entries are tried by name and by listing path: `old FILES` excludes Old files,
  // `c:\files\staff.bbs` ignores Staff, both in another letter case. The bare directory C:\FILES
  // excludes nothing here, as Private and Staff under it still get their hit lines. Archive is on
  // both lists and shows as excluded.
  b.config(
      "AREAFILE C:\\MAX\\AREA.DAT\n"
      "EXCLUDEAREA old FILES\n"
      "EXCLUDEAREA C:\\FILES\\ARCHIVE.BBS\n"
      "EXCLUDEAREA C:\\FILES\n"
      "IGNOREAREA private\n"
      "IGNOREAREA Archive\n"
      "IGNOREAREA c:\\files\\staff.bbs\n");
  // At 40 characters the name fills the console column with no dots after it, while the report
  // drops its last character, the exclamation mark.
  const std::string forty = "A name of exactly forty characters long!";
  const std::string long_path = "C:\\FILES\\" + std::string(71, 'X');
  // Each entry gives a name, a file directory and a listing. With no listing, Uploads is read from
  // FILES.BBS in its directory; Directory and Slashed do not end in a backslash, get no file name
  // added and fail to open. Messages has no directory and gets no line, though its listing exists.
  b.dir.write("MAX/AREA.DAT",
              e2e::area_dat({
                  {"Messages", "", "C:\\FILES\\MSG.BBS"},
                  {"Uploads", "C:\\FILES\\UPLOAD\\", ""},
                  {"Old files", "C:\\FILES\\OLD\\", ""},
                  {"Archive", "C:\\FILES\\", "C:\\FILES\\ARCHIVE.BBS"},
                  {"Private", "C:\\FILES\\", "C:\\FILES\\PRIVATE.BBS"},
                  {"Staff", "C:\\FILES\\", "C:\\FILES\\STAFF.BBS"},
                  {"Missing", "C:\\FILES\\", "C:\\FILES\\NONE.BBS"},
                  {"Directory", "C:\\FILES\\UPLOAD", ""},
                  {"Slashed", "C:/FILES/UPLOAD/", ""},
                  {forty, "C:\\FILES\\", "C:\\FILES\\FORTY.BBS"},
                  {"Long path", "C:\\FILES\\", long_path},
              }));
  b.dir.write("FILES/MSG.BBS", "MSG.ZIP  <1> Message file\r\n");
  b.dir.write("FILES/UPLOAD/FILES.BBS", "NEW.ZIP  <4> New file\r\n");
  // The counts of 8 and 9 here are above those of NEW.ZIP (4) and LONG.ZIP (3), so an excluded or
  // ignored listing that was offered would show at the head of the report.
  b.dir.write("FILES/OLD/FILES.BBS", "OLD.ZIP  <8> Old file\r\n");
  b.dir.write("FILES/ARCHIVE.BBS", "ARC.ZIP  <8> Archived\r\n");
  b.dir.write("FILES/PRIVATE.BBS", "SECRET.ZIP  <9> Private file\r\n");
  b.dir.write("FILES/STAFF.BBS", "STAFF.ZIP  <9> Staff file\r\n");
  b.dir.write("FILES/FORTY.BBS", "LONG.ZIP  <3> Long name\r\n");
  e2e::run_result r = b.run({});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.out, reading +
                                  area_line("Uploads.................................", hits0) +
                                  area_line("Old files...............................", "      Excluded.\n") +
                                  area_line("Archive.................................", "      Excluded.\n") +
                                  area_line("Private.................................", hits0) +
                                  area_line("Staff...................................", hits0) +
                                  area_line("Missing.................................", "\tN/A\n") +
                                  area_line("Directory...............................", "\tN/A\n") +
                                  area_line("Slashed.................................", "\tN/A\n") +
                                  area_line(forty, hits0) +
                                  area_line("Long path...............................", "\tN/A\n") + closing));
  // Compared whole, so the excluded areas and Messages must give no message. Slashed is reported
  // with its slashes turned to backslashes.
  EXPECT_EQ(r.err,
            "\t* Unable to open: C:\\FILES\\NONE.BBS!\n"
            "\t* Unable to open: C:\\FILES\\UPLOAD!\n"
            "\t* Unable to open: C:\\FILES\\UPLOAD\\!\n"
            "\t* Unable to open: " + long_path + "!\n");
  // Excluded and message-only areas are not touched; the others are.
  EXPECT_FALSE(b.dir.exists("FILES/MSG.BAK"));
  EXPECT_FALSE(b.dir.exists("FILES/OLD/FILES.BAK"));
  EXPECT_FALSE(b.dir.exists("FILES/ARCHIVE.BAK"));
  // Being ignored keeps an area out of the top list only: its listing is still rewritten.
  EXPECT_TRUE(b.dir.exists("FILES/PRIVATE.BAK"));
  EXPECT_TRUE(b.dir.exists("FILES/STAFF.BAK"));
  EXPECT_TRUE(b.dir.exists("FILES/UPLOAD/FILES.BAK"));
  // Top-ignored areas offer nothing; an area is named by its first 39
  // characters.
  EXPECT_EQ(b.dir.read("TOPLIST.TXT"),
            dos("\nTop Downloads\n\n"
                "  1. <0004> NEW.ZIP       (Area: Uploads)\n"
                "            New file\n"
                "  2. <0003> LONG.ZIP      (Area: A name of exactly forty characters long)\n"
                "            Long name\n"
                "\nThere are not enough 'Top Downloads' currently to fill this list.\n\n\n"));
}

// Runs one board twice: first AREA.DAT supplies the listings, then -d names one in its place. The
// INCLUDEAREA listing comes last both times.
TEST(area_walk, include_list_follows_unless_a_listing_was_named) {
  board b;
  b.config("AREAFILE C:\\MAX\\AREA.DAT\nINCLUDEAREA C:\\FILES\\EXTRA.BBS\n");
  b.dir.write("MAX/AREA.DAT", e2e::area_dat({{"Uploads", "C:\\FILES\\UPLOAD\\", ""}}));
  b.dir.write("FILES/UPLOAD/FILES.BBS", "NEW.ZIP  <4> New file\r\n");
  b.dir.write("FILES/EXTRA.BBS", "EXTRA.ZIP  <2> Extra file\r\n");
  b.dir.write("FILES/NAMED.BBS", "NAMED.ZIP  <2> Named file\r\n");
  e2e::run_result r = b.run({});
  EXPECT_TRUE(contains(r.out, reading + area_line("Uploads.................................", hits0) +
                                  area_line("C:\\FILES\\EXTRA.BBS", hits0) + closing));
  r = b.run({"-dC:\\FILES\\NAMED.BBS"});
  EXPECT_TRUE(contains(r.out, mark + " Not reading Maximus log file\n"));
  EXPECT_TRUE(contains(r.out, area_line("C:\\FILES\\NAMED.BBS", hits0) +
                                  area_line("C:\\FILES\\EXTRA.BBS", hits0) + closing));
  // The match above may start anywhere in the output, so the absence of the area walk needs its
  // own check.
  EXPECT_FALSE(contains(r.out, "Reading Area File"));
}

// Area files that are missing, empty, cut short or give odd record lengths:
// the walk reports or skips what it cannot use and the run goes on.
TEST(area_walk, broken_area_files) {
  // Both records name the same directory, so the output tells how far the walk got: an "Already
  // done" line means the second record was read, the Uploads line alone that it was not.
  const std::string uploads = e2e::area_record({"Uploads", "C:\\FILES\\UPLOAD\\", ""});
  const std::string other = e2e::area_record({"Other", "C:\\FILES\\UPLOAD\\", ""});
  const std::string uploads_line = area_line("Uploads.................................", hits0);
  // The same listing once more: it is rewritten once.
  const std::string other_line =
      area_line("Other...................................", "      Already done under: Uploads\n");
  const std::string nothing_saved =
      "* Nothing saved: the next run counts these downloads again\n";
  // The length held in the first record sets the step to the next one. At 1000 the second record
  // is found at byte 1000; at 2000 or 65535 the step misses its start and the walk ends after
  // Uploads, with no error. A last record cut to 700 bytes is still used, one cut to 300 is
  // skipped.
  const struct {
    const char* what;
    bool present;
    std::string bytes;
    std::string lines;
    // Expected error text without nothing_saved, which is added below; when empty, the run must
    // also succeed and save its status.
    std::string err;
  } cases[] = {
      {"missing", false, "", "", "* Unable to open Max AREA file: No such file or directory\n"},
      {"empty", true, "", "", "* No file area in Max AREA file: C:\\MAX\\AREA.DAT\n"},
      {"one record", true, uploads, uploads_line, ""},
      {"record length 0", true, e2e::area_record({"Uploads", "C:\\FILES\\UPLOAD\\", ""}, 0) + other, "",
       "* Record length 0 in Max AREA file: C:\\MAX\\AREA.DAT\n"},
      {"cut before the record length", true, uploads.substr(0, 4), "",
       "* Record length 0 in Max AREA file: C:\\MAX\\AREA.DAT\n"},
      {"cut inside the record length", true, uploads.substr(0, 5), "",
       "* No file area in Max AREA file: C:\\MAX\\AREA.DAT\n"},
      {"last record cut short", true, uploads + other.substr(0, 700), uploads_line + other_line, ""},
      {"last record cut before its path", true, uploads + other.substr(0, 300), uploads_line, ""},
      {"records of 1000 bytes", true,
       e2e::area_record({"Uploads", "C:\\FILES\\UPLOAD\\", ""}, 1000).substr(0, 1000) + other.substr(0, 1000),
       uploads_line + other_line, ""},
      {"record length beyond the file", true,
       e2e::area_record({"Uploads", "C:\\FILES\\UPLOAD\\", ""}, 65535) + other, uploads_line, ""},
      {"record length inside the second record", true,
       e2e::area_record({"Uploads", "C:\\FILES\\UPLOAD\\", ""}, 2000) + other, uploads_line, ""},
  };
  // A new board for each case: a TALLIER.DAT left by a case that saves would break the check that
  // a failing one writes none.
  for (const auto& c : cases) {
    board b;
    b.config("AREAFILE C:\\MAX\\AREA.DAT\n");
    if (c.present) b.dir.write("MAX/AREA.DAT", c.bytes);
    b.dir.write("FILES/UPLOAD/FILES.BBS", "NEW.ZIP  <4> New file\r\n");
    e2e::run_result r = b.run({});
    // Without the set of listings nothing is saved: the next run counts the
    // same downloads again.
    const bool known = c.err.empty();
    EXPECT_EQ(r.exit_code, known ? 0 : 2) << c.what;
    EXPECT_TRUE(contains(r.out, reading + c.lines + mark + " File counts updated")) << c.what;
    EXPECT_TRUE(contains(r.out, mark + " End of processing.\n")) << c.what;
    // Equality checks both directions: a failing case must neither announce nor leave a status
    // file, the others must do both.
    EXPECT_EQ(contains(r.out, "Writing status file"), known) << c.what;
    EXPECT_EQ(b.dir.exists("TALLIER.DAT"), known) << c.what;
    EXPECT_EQ(r.err, c.err + (known ? "" : nothing_saved)) << c.what;
  }
}

}  // namespace

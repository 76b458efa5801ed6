// Whole runs: a download from the user log to the listing, the top list and
// the status file; the precedence of switches over keywords; the count format.
#include <gtest/gtest.h>
#include <filesystem>

#include "board.h"
#include "worked_examples.h"

namespace e2e {
namespace {

// The doubled backslashes are C++ escapes: the program receives -aC:\MAX\AREA.DAT, and prints the
// path in that form when it reads the area file.
const std::string area_switch = "-aC:\\MAX\\AREA.DAT";
const std::string editor_line = "EDITOR.ZIP   Full-screen text editor\n";

TEST(whole_run, one_download_from_log_to_listing_top_list_and_status_file) {
  scratch_dir dir;
  // The log holds a logon at 09:40:00 and a download at 09:41:07. One file is counted, and the
  // time saved at the end must be that of the later line.
  write_one_area_board(
      dir, "* 05 Oct 09:40:00 MAX1 Logon\n" + dl_line("05 Oct 09:41:07", "C:\\FILES\\EDITOR.ZIP") + "\n",
      editor_line);
  run_result r = run_tallier(dir.path(), {area_switch});
  EXPECT_EQ(r.exit_code, 0);
  // The board starts without a saved status, so the first run must print the no_status text. The
  // second run finds the TALLIER.DAT written here and must print nothing to stderr.
  EXPECT_EQ(r.err, no_status);
  // The output is compared as one text, so the order of the steps is checked too: log, areas and
  // listings, then the top list, and the status file last.
  EXPECT_EQ(after_memory(r.out),
            p("Reading status file           : TALLIER.DAT\n") +
                user_log_report("\\MAX\\MAX.LOG", 1, 0, 0, 1) +
                p("Reading Area File             : C:\\MAX\\AREA.DAT\n") +
                p("Area: Utilities...............................    1 file(s) hit.\n") +
                p("File counts updated   : 1/1.\n") + p("Writing topfiles list : TOPLIST.TXT\n") +
                p("Writing status file   : TALLIER.DAT\n") + p("End of processing.\n"));
  EXPECT_EQ(dir.read("FILES/FILES.BBS"), dos("EDITOR.ZIP   <1> Full-screen text editor\n"));
  // The backup holds the listing as it stood before the run, without the count field.
  EXPECT_EQ(dir.read("FILES/FILES.BAK"), dos(editor_line));
  EXPECT_FALSE(dir.exists("FILES/TEMP.SWP"));
  // The top list pads the count to four digits, <0001>, where the listing shows the same count as
  // <1>. The description is taken over from the listing line.
  const std::string top = dos("\nTop Downloads\n\n  1. <0001> EDITOR.ZIP    (Area: Utilities)\n"
                              "            Full-screen text editor\n\n"
                              "There are not enough 'Top Downloads' currently to fill this list.\n\n\n");
  EXPECT_EQ(dir.read("TOPLIST.TXT"), top);
  EXPECT_EQ(dir.read("TALLIER.DAT"), status_text("9 5 126", "9 41 7", "0 0 0", "0 0 0"));

  // The next run counts nothing again: the listing keeps its count.
  run_result again = run_tallier(dir.path(), {area_switch});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(dir.read("FILES/FILES.BBS"), dos("EDITOR.ZIP   <1> Full-screen text editor\n"));
  // The backup now has the counted text, since it is the listing as the second run found it. A
  // backup still equal to editor_line would mean that this run had left the listing alone.
  EXPECT_EQ(dir.read("FILES/FILES.BAK"), dos("EDITOR.ZIP   <1> Full-screen text editor\n"));
  EXPECT_EQ(dir.read("TOPLIST.TXT"), top);
  EXPECT_EQ(dir.read("TALLIER.DAT"), status_text("9 5 126", "9 41 7", "0 0 0", "0 0 0"));
}

// -strip takes the counts out of every listing, with its backup, and counts
// nothing: the next run counts afresh from the saved times.
TEST(whole_run, strip_then_count_afresh) {
  scratch_dir dir;
  // Two lines carry a count, one as <12> and one as [3] behind a date. The other two only look
  // alike: [needs 386] is not a number, and the <5> stands on a continuation line that begins with
  // a blank.
  const std::string counted =
      "EDITOR.ZIP   <12> Full-screen text editor\n"
      "GAMES12.ZIP  12-01-93  [3]Collection of games\n"
      "UTILS.ARJ  Disk utilities [needs 386]\n"
      " continued <5> description\n";
  // The blank after <12> goes with the field, so the description moves up to the column where the
  // field began. [3] has no blank after it, and the text before it stays as it was.
  const std::string stripped =
      "EDITOR.ZIP   Full-screen text editor\n"
      "GAMES12.ZIP  12-01-93  Collection of games\n"
      "UTILS.ARJ  Disk utilities [needs 386]\n"
      " continued <5> description\n";
  write_one_area_board(dir, dl_line("05 Oct 09:41:07", "C:\\FILES\\EDITOR.ZIP") + "\n", counted);
  // The saved time is 09:00:00 on the day of the download, which came at 09:41:07. The download is
  // therefore still uncounted, and the last run below must find it.
  const std::string status = status_text("9 5 126", "9 0 0", "0 0 0", "0 0 0");
  dir.write("TALLIER.DAT", status);

  // Test mode: the stripped text in the backup for examination.
  run_result test = run_tallier(dir.path(), {area_switch, "-strip", "-t"});
  EXPECT_EQ(test.exit_code, 0);
  // In test mode the listing keeps its text, and the backup file receives the new text instead of
  // the old.
  EXPECT_EQ(dir.read("FILES/FILES.BBS"), dos(counted));
  EXPECT_EQ(dir.read("FILES/FILES.BAK"), dos(stripped));

  // Counts owed to the listing from an earlier run go with its counts.
  dir.write("TALLIER.OWE", dos("listing " + dir.at("FILES/FILES.BBS") + "\nEDITOR.ZIP 5\n"));
  // A ledger that group or others can write is refused and ends the run with 2, so the mode is set
  // here whatever the umask gave.
  std::filesystem::permissions(dir.at("TALLIER.OWE"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_write);
  // The switch is in capitals here and in small letters above: its case must not matter.
  run_result r = run_tallier(dir.path(), {area_switch, "-STRIP"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  // No line about the log, the top list or the status file may appear, because a strip run does
  // not get that far. The total is 2, for <12> and [3].
  EXPECT_EQ(after_memory(r.out), p("Removing the counts from the listings.\n") +
                                     p("Reading Area File             : C:\\MAX\\AREA.DAT\n") +
                                     p("Area: Utilities...............................    2 count(s) removed.\n") +
                                     p("Count fields removed  : 2.\n") + p("End of processing.\n"));
  EXPECT_EQ(dir.read("FILES/FILES.BBS"), dos(stripped));
  EXPECT_EQ(dir.read("FILES/FILES.BAK"), dos(counted));
  // The saved time must stay as it was. Had it moved past 09:41:07, the next run would show <0>
  // for EDITOR.ZIP.
  EXPECT_EQ(dir.read("TALLIER.DAT"), status);
  EXPECT_FALSE(dir.exists("TOPLIST.TXT"));
  // Had the ledger stayed, its 5 owed counts would be added on the next run, and EDITOR.ZIP would
  // show <6> instead of <1>.
  EXPECT_FALSE(dir.exists("TALLIER.OWE"));
  EXPECT_EQ(dir.list("FILES"), (std::vector<std::string>{"FILES.BAK", "FILES.BBS"}));

  run_result next = run_tallier(dir.path(), {area_switch});
  EXPECT_EQ(next.exit_code, 0);
  // A file without downloads gets <0>, placed behind the date if the line has one. The
  // continuation line is still left alone.
  EXPECT_EQ(dir.read("FILES/FILES.BBS"), dos("EDITOR.ZIP   <1> Full-screen text editor\n"
                                             "GAMES12.ZIP  12-01-93  <0> Collection of games\n"
                                             "UTILS.ARJ  <0> Disk utilities [needs 386]\n"
                                             " continued <5> description\n"));
}

TEST(whole_run, worked_examples_of_the_line_rewrite) {
  scratch_dir dir;
  std::string log;
  for (const char* stamp : {"01 Dec 10:00:00", "02 Dec 10:00:00", "03 Dec 10:00:00"}) {
    log += dl_line(stamp, "C:\\FILES\\EDITOR.ZIP") + "\n";
  }
  // The same file is logged once in small letters with a path and once in capitals without one.
  // Both must count for the GAMES12.ZIP entry.
  log += dl_line("04 Dec 10:00:00", "C:\\FILES\\games12.zip") + "\n";
  log += dl_line("05 Dec 10:00:00", "GAMES12.ZIP") + "\n";
  write_one_area_board(dir, log, worked::example_text(false));
  run_result r = run_tallier(dir.path(), {area_switch});
  EXPECT_EQ(dir.read("FILES/FILES.BBS"), dos(worked::example_text(true)));
  // The number is of files, not downloads: five downloads of two files give 2.
  EXPECT_TRUE(contains(r.out, p("Area: Utilities...............................    2 file(s) hit.\n")));

  // Three more downloads on the next run: the old field is replaced.
  dir.write("MAX/MAX.LOG", dos(log + dl_line("06 Dec 10:00:00", "EDITOR.ZIP") + "\n" +
                               dl_line("07 Dec 10:00:00", "EDITOR.ZIP") + "\n" +
                               dl_line("08 Dec 10:00:00", "EDITOR.ZIP") + "\n"));
  // The log still holds the five earlier lines, but their times are not after the saved one, so
  // just the three new ones count: 12 + 3 = 15. Counting all six EDITOR.ZIP lines would give 18.
  // Both lines of the same name get the sum, and [12] takes the <> form.
  dir.write("FILES/FILES.BBS", dos("EDITOR.ZIP   <12> Full-screen text editor\n"
                                   "EDITOR.ZIP   [12]Full-screen text editor\n"));
  run_tallier(dir.path(), {area_switch});
  EXPECT_EQ(dir.read("FILES/FILES.BBS"), dos("EDITOR.ZIP   <15> Full-screen text editor\n"
                                             "EDITOR.ZIP   <15> Full-screen text editor\n"));

  // With -nodates the field goes before the date.
  dir.write("TALLIER.DAT", "");
  // With the status file emptied, the whole log counts again, which gives GAMES12.ZIP its 2
  // downloads.
  dir.write("FILES/FILES.BBS", dos("GAMES12.ZIP  12-01-93  Collection of games\n"));
  run_tallier(dir.path(), {area_switch, "-nodates"});
  EXPECT_EQ(dir.read("FILES/FILES.BBS"), dos("GAMES12.ZIP  <2> 12-01-93  Collection of games\n"));
}

TEST(whole_run, count_format_for_every_combination) {
  for (const worked::count_format_row& x : worked::count_formats) {
    // Each row gets a fresh board, so no saved time or count carries over from the row before, and
    // the count is 3 for all of them.
    scratch_dir dir;
    std::string log;
    for (const char* stamp : {"01 Dec 10:00:00", "02 Dec 10:00:00", "03 Dec 10:00:00"}) {
      log += dl_line(stamp, "EDITOR.ZIP") + "\n";
    }
    write_one_area_board(dir, log, editor_line);
    dir.write("TALLIER.CFG", dos(x.config));
    run_tallier(dir.path(), {area_switch});
    EXPECT_EQ(dir.read("FILES/FILES.BBS"), dos("EDITOR.ZIP   " + std::string(x.field) + " Full-screen text editor\n"))
        << x.config;
  }
}

TEST(whole_run, switches_and_keywords_that_set_the_same_thing) {
  // Which side wins depends on the setting. The keyword beats the switch for the user log and the
  // area file; the switch beats the keyword for the top list and the column, except that -i0
  // counts as not given. Listings from -d and INCLUDEAREA add up, those from -d first.
  struct row {
    const char* what;
    std::vector<std::string> args;
    std::string config;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    int exit_code = 0;  // 2 where an area file or a listing named with -d is missing
  } rows[] = {
      {"user log: the keyword", {"-lA.LOG"}, "LOGFILE B.LOG\n",
       {p("Processing                    : B.LOG\n")}, {"A.LOG"}},
      {"area file: the keyword, walk on", {"-aA.DAT"}, "AREAFILE B.DAT\n",
       {p("Reading Area File             : B.DAT\n")}, {"A.DAT"}, 2},
      {"area file: the walk is on by the keyword alone", {}, "AREAFILE B.DAT\n",
       {p("Reading Area File             : B.DAT\n")}, {}, 2},
      {"top list: the switch", {"-oA.TXT"}, "TOPOUTPUT B.TXT\n",
       {p("Writing topfiles list : A.TXT\n")}, {"B.TXT"}},
      {"column: the switch", {"-i14"}, "INSERTCOLUMN 20\n",
       {p("Insert at column           : 14\n")}, {": 20\n"}},
      {"column: the keyword under -i0", {"-i0"}, "INSERTCOLUMN 20\n",
       {p("Insert at column           : 20\n")}, {}},
      {"mailer: none", {"-nomailer"}, "MAILERTYPE FD\n", {p("Not reading mailer log file\n")},
       {"Mailer      "}},
      {"description start: either", {"-nodates"}, "NODATES\n",
       {p("Finding file description immediately after filename\n")}, {}},
      {"test mode: on", {"-t"}, "TESTMODE\n", {p("TEST MODE: only .BAK files will be written.\n")}, {}},
      {"no update: on", {"-noupdate"}, "NOUPDATE\n", {p("FILES listings will not be modified.\n")},
       {"Writing status file"}},
      {"include list: -d first, and no walk",
       {"-dA.BBS", "-dB.BBS"},
       "AREAFILE X.DAT\nINCLUDEAREA C.BBS\n",
       {p("Including file listing        : A.BBS\n") + p("Including file listing        : B.BBS\n") +
        p("Including file listing        : C.BBS\n")},
       {"Reading Area File"}, 2},
      {"include list from the file alone walks the areas first", {}, "AREAFILE X.DAT\nINCLUDEAREA C.BBS\n",
       {p("Reading Area File             : X.DAT\n"), p("Area: C.BBS\t")}, {}, 2},
  };
  for (const row& x : rows) {
    scratch_dir dir;
    // NONE.LOG is not created, while the three user logs below exist but are empty. No area file
    // or listing is made, which is why the rows that name one expect exit code 2.
    dir.write("TALLIER.CFG", dos("MAILERFILE NONE.LOG\n" + x.config));
    for (const char* log : {"A.LOG", "B.LOG", "MAX/MAX.LOG"}) dir.write(log, "");
    run_result r = run_tallier(dir.path(), x.args);
    EXPECT_EQ(r.exit_code, x.exit_code) << x.what;
    for (const std::string& s : x.present) EXPECT_TRUE(contains(r.out, s)) << x.what;
    for (const std::string& s : x.absent) EXPECT_EQ(r.out.find(s), std::string::npos) << x.what << ": " << s;
  }
  // The top list really goes to the switch's file.
  scratch_dir dir;
  dir.write("TALLIER.CFG", dos("TOPOUTPUT B.TXT\n"));
  // -nolog lets the run go on without a user log, as this board has none. The top list is written
  // even so.
  run_tallier(dir.path(), {"-oA.TXT", "-nolog"});
  EXPECT_TRUE(dir.exists("A.TXT"));
  EXPECT_FALSE(dir.exists("B.TXT"));
}

}  // namespace
}  // namespace e2e

// The mistakes sysops make: a misspelt switch or keyword, a value after a
// blank, a blank after a path, a status file the run cannot find, a
// download table too small, a configuration file that is not there. None
// of them may change a count.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "board.h"
#include "snapshot.h"

namespace e2e {
namespace {
namespace fs = std::filesystem;

tree_snapshot snapshot(const scratch_dir& dir) { return snapshot_of(dir.path()); }

const std::string utils_listing =
    "EDITOR.ZIP   <12> Full-screen text editor\n"
    "LORD.ZIP     <43> Legend of the Red Dragon\n";
const std::string old_listing = "OLDGAME.ZIP  <3> A game of long ago\n";
// Saved by the run of the night before: every download up to 20 December.
const std::string saved_status = status_text("11 20 126", "23 0 0", "0 0 0", "0 0 0");

// A board whose listings hold counts and whose status file is in place:
// two areas, one of them excluded, a night of downloads in the user log.
void write_counted_board(const scratch_dir& dir, const std::string& extra_config = "") {
  dir.write("MAX/AREA.DAT", area_dat({{"Utilities", "C:\\FILES\\UTILS\\", ""},
                                      {"Old files", "C:\\FILES\\OLD\\", ""}}));
  dir.write("MAX/MAX.LOG",
            dos(dl_line("20 Dec 22:00:00", "C:\\FILES\\UTILS\\LORD.ZIP") + "\n" +
                dl_line("21 Dec 09:00:00", "C:\\FILES\\UTILS\\LORD.ZIP") + "\n" +
                dl_line("21 Dec 10:00:00", "C:\\FILES\\OLD\\OLDGAME.ZIP") + "\n" +
                dl_line("21 Dec 11:00:00", "C:\\FILES\\UTILS\\EDITOR.ZIP") + "\n"));
  dir.write("FILES/UTILS/FILES.BBS", dos(utils_listing));
  dir.write("FILES/OLD/FILES.BBS", dos(old_listing));
  dir.write("TALLIER.DAT", saved_status);
  dir.write("TALLIER.CFG", dos("AREAFILE C:\\MAX\\AREA.DAT\nEXCLUDEAREA Old files\n"
                               "TOPIGNOREFILE EDITOR.ZIP\nDLLOG C:\\MAX\\DOWNLOAD.LOG\n" +
                               extra_config));
}

// The listing after one clean run of the counted board.
const std::string utils_counted =
    "EDITOR.ZIP   <13> Full-screen text editor\n"
    "LORD.ZIP     <44> Legend of the Red Dragon\n";

// An unknown word anywhere stops the run before it reads a log or creates,
// changes or locks a file: every word is named, and the exit status is 1.
TEST(unknown_words, stop_the_run_before_anything_is_done) {
  const struct {
    std::vector<std::string> args;
    std::string config;  // added to the board's configuration
    std::string err;
  } cases[] = {
      {{"-noupdat"}, "", "* Unknown switch ignored: -noupdat\n"},
      {{"-strp"}, "", "* Unknown switch ignored: -strp\n"},
      {{"--dry-rnu", "C:\\LOG"}, "",
       "* Unknown switch ignored: --dry-rnu\n* Unknown switch ignored: C:\\LOG\n"},
      {{}, "EXCLUDAREA Utilities\n", "* Unknown keyword in TALLIER.CFG, line 5: EXCLUDAREA\n"},
      {{}, "DLOG C:\\MAX\\DL.LOG\n", "* Unknown keyword in TALLIER.CFG, line 5: DLOG\n"},
      {{}, "TOPIGNORLIST C:\\MAX\\IGNORE.LST\n",
       "* Unknown keyword in TALLIER.CFG, line 5: TOPIGNORLIST\n"},
      {{}, "STATUSFIL C:\\ELSEWHERE.DAT\n", "* Unknown keyword in TALLIER.CFG, line 5: STATUSFIL\n"},
      {{}, "MAILERTYPE Binkly\n",
       "* Unknown MAILERTYPE value in TALLIER.CFG, line 5: 'Binkly' (known: FD, BINKLEY, DBRIDGE, "
       "D'BRIDGE, NONE)\n"},
      {{"-x"}, "NOBAKFILE\n",
       "* Unknown switch ignored: -x\n* Unknown keyword in TALLIER.CFG, line 5: NOBAKFILE\n"},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    write_counted_board(dir, c.config);
    const auto before = snapshot(dir);
    run_result r = run_tallier(dir.path(), c.args);
    EXPECT_EQ(r.exit_code, 1) << c.err;
    EXPECT_EQ(r.err, c.err + "* Nothing done: correct the words named above and run again.\n");
    EXPECT_FALSE(contains(r.out, "Processing")) << c.err;
    EXPECT_EQ(snapshot(dir), before) << c.err;
  }
}

// A switch that takes a value takes the next argument when it is given none
// and the next one is no switch: the run is the one of the value written
// without a blank.
TEST(value_switches, take_the_next_argument_as_their_value) {
  const struct {
    std::vector<std::string> apart, joined;
  } cases[] = {
      {{"-c", "BOARD.CFG"}, {"-cBOARD.CFG"}},
      {{"-l", "C:\\MAX\\MAX.LOG", "-a", "C:\\MAX\\AREA.DAT"}, {"-lC:\\MAX\\MAX.LOG", "-aC:\\MAX\\AREA.DAT"}},
      {{"-d", "FILES\\UTILS\\FILES.BBS", "-i", "14", "-o", "TOP.TXT"},
       {"-dFILES\\UTILS\\FILES.BBS", "-i14", "-oTOP.TXT"}},
  };
  for (const auto& c : cases) {
    scratch_dir apart, joined;
    for (const scratch_dir* dir : {&apart, &joined}) {
      write_counted_board(*dir);
      dir->write("BOARD.CFG", dos("AREAFILE C:\\MAX\\AREA.DAT\nTOPTITLE Named board\n"));
    }
    run_result a = run_tallier(apart.path(), c.apart);
    run_result j = run_tallier(joined.path(), c.joined);
    EXPECT_EQ(a.exit_code, 0) << c.joined.front() << "\n" << a.err;
    EXPECT_EQ(a.exit_code, j.exit_code) << c.joined.front();
    EXPECT_EQ(a.err, j.err) << c.joined.front();
    EXPECT_EQ(after_memory(a.out), after_memory(j.out)) << c.joined.front();
    EXPECT_EQ(snapshot(apart), snapshot(joined)) << c.joined.front();
  }
}

// Blanks and tabs after a path are no part of the name: the files are
// written under the names as they look in an editor.
TEST(path_values, lose_their_trailing_blanks_and_tabs) {
  scratch_dir dir;
  write_counted_board(dir);
  dir.write("TALLIER.CFG", dos("AREAFILE C:\\MAX\\AREA.DAT \t\nEXCLUDEAREA Old files  \n"
                               "TOPIGNOREFILE EDITOR.ZIP\t\nDLLOG C:\\MAX\\DOWNLOAD.LOG   \n"
                               "TOPANSI C:\\TOPLIST.ANS\t\nTOPOUTPUT C:\\TOPLIST.TXT \n"
                               "STATUSFILE C:\\TALLIER.DAT  \n"));
  run_result r = run_tallier(dir.path(), {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"FILES", "MAX", "TALLIER.CFG", "TALLIER.DAT", "TALLIER.LCK",
                                                  "TOPLIST.ANS", "TOPLIST.TXT"}));
  EXPECT_EQ(dir.list("MAX"), (std::vector<std::string>{"AREA.DAT", "DOWNLOAD.LOG", "MAX.LOG"}));
  EXPECT_EQ(dir.read("FILES/UTILS/FILES.BBS"), dos(utils_counted));
  EXPECT_EQ(dir.read("FILES/OLD/FILES.BBS"), dos(old_listing));
  EXPECT_FALSE(contains(dir.read("TOPLIST.TXT"), "EDITOR.ZIP"));
}

// Without its status file a run is a first run only when no listing holds a
// count: otherwise it would count every download of the logs once more.
TEST(missing_status_file, is_a_first_run_only_for_listings_never_counted) {
  const struct {
    std::string why;
    std::string config;   // added to the board's configuration
    std::string listing;  // of the Utilities area
    int exit_code;
    std::string listing_after;
  } cases[] = {
      {"counted before", "", utils_listing, 2, utils_listing},
      {"counted before, NOLASTDATE", "NOLASTDATE\n", utils_listing, 0,
       "EDITOR.ZIP   <13> Full-screen text editor\nLORD.ZIP     <45> Legend of the Red Dragon\n"},
      {"never counted", "",
       "EDITOR.ZIP   Full-screen text editor\nLORD.ZIP     Legend of the Red Dragon\n", 0,
       "EDITOR.ZIP   <1> Full-screen text editor\nLORD.ZIP     <2> Legend of the Red Dragon\n"},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    write_counted_board(dir, c.config);
    dir.write("FILES/UTILS/FILES.BBS", dos(c.listing));
    fs::remove(dir.at("TALLIER.DAT"));
    run_result r = run_tallier(dir.path(), {});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.why << "\n" << r.err;
    EXPECT_EQ(dir.read("FILES/UTILS/FILES.BBS"), dos(c.listing_after)) << c.why;
    EXPECT_EQ(dir.exists("TALLIER.DAT"), c.exit_code == 0) << c.why;
    EXPECT_EQ(dir.exists("MAX/DOWNLOAD.LOG"), c.exit_code == 0) << c.why;
  }
}

TEST(missing_status_file, says_where_it_looked_and_what_to_do) {
  scratch_dir dir;
  write_counted_board(dir);
  fs::remove(dir.at("TALLIER.DAT"));
  run_result r = run_tallier(dir.path(), {});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "* Unable to open: TALLIER.DAT for input!\n"
                   "  TALLIER.DAT: No such file or directory; a first run counts every download "
                   "in the logs\n"
                   "* Nothing saved: the listings hold counts of earlier runs, so the status file "
                   "is elsewhere (another working directory, or STATUSFILE names it)\n"
                   "  Looked for: " + dir.at("TALLIER.DAT") + "\n"
                   "  To count every download in the logs anyway, create it empty: touch '" +
                       dir.at("TALLIER.DAT") + "'\n");
  // Done as it says, the run counts every download of the log.
  dir.write("TALLIER.DAT", "");
  run_result again = run_tallier(dir.path(), {});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(dir.read("FILES/UTILS/FILES.BBS"),
            dos("EDITOR.ZIP   <13> Full-screen text editor\nLORD.ZIP     <45> Legend of the Red Dragon\n"));
}

// A cron line without cd: the run from another directory finds neither the
// status file nor the lock and must not count the night again.
TEST(missing_status_file, a_run_from_another_directory_changes_nothing) {
  scratch_dir dir, clean, elsewhere;
  write_counted_board(dir);
  write_counted_board(clean);
  const auto before = snapshot(dir);
  run_result lost = run_tallier(elsewhere.path(), {"-cC:\\TALLIER.CFG"},
                                {{"TALLIER_DRIVE_C", dir.path()}});
  EXPECT_EQ(lost.exit_code, 2) << lost.err;
  EXPECT_EQ(snapshot(dir), before);
  EXPECT_TRUE(contains(lost.err, "  Looked for: " + elsewhere.at("TALLIER.DAT") + "\n"));
  // The next ordinary run is the clean one.
  run_result next = run_tallier(dir.path(), {});
  run_tallier(clean.path(), {});
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(dir.read("FILES/UTILS/FILES.BBS"), dos(utils_counted));
  EXPECT_EQ(snapshot(dir), snapshot(clean));
}

// A download table too small for the night loses nothing: each night
// counts what it has room for, and the rest waits for the next one, also
// when the table fills within a second whose other downloads it cannot hold.
TEST(full_download_table, fills_over_several_nights_and_every_download_counts_once) {
  const std::string listing =
      "A.ZIP  Archive a\nB.ZIP  Archive b\nC.ZIP  Archive c\nD.ZIP  Archive d\nE.ZIP  Archive e\n";
  const struct {
    const char* name;
    std::string user_log, mailer_log, max_files, counted;
    size_t lines;
  } cases[] = {
      {"a download a night",
       dl_line("01 Dec 10:00:00", "A.ZIP") + "\n" + dl_line("02 Dec 10:00:00", "B.ZIP") + "\n" +
           dl_line("03 Dec 10:00:00", "A.ZIP") + "\n" + dl_line("04 Dec 10:00:00", "C.ZIP") + "\n" +
           dl_line("05 Dec 10:00:00", "D.ZIP") + "\n" + dl_line("06 Dec 10:00:00", "B.ZIP") + "\n",
       "+ 01 Dec 11:00:00 BINK Sent file C:\\FILES\\E.ZIP\n"
       "+ 02 Dec 11:00:00 BINK Sent file C:\\FILES\\A.ZIP\n"
       "+ 07 Dec 11:00:00 BINK Sent file C:\\FILES\\E.ZIP\n",
       "2",
       "A.ZIP  <3> Archive a\nB.ZIP  <2> Archive b\nC.ZIP  <1> Archive c\n"
       "D.ZIP  <1> Archive d\nE.ZIP  <2> Archive e\n",
       9},
      // The user log fills the table at C.ZIP, with B.ZIP and D.ZIP in the
      // same second; the mailer log fills it at B.ZIP, with A.ZIP after it.
      {"the table fills within a second",
       dl_line("01 Dec 10:00:00", "A.ZIP") + "\n" + dl_line("02 Dec 10:00:00", "B.ZIP") + "\n" +
           dl_line("02 Dec 10:00:00", "C.ZIP") + "\n" + dl_line("02 Dec 10:00:00", "B.ZIP") + "\n" +
           dl_line("02 Dec 10:00:00", "D.ZIP") + "\n" + dl_line("03 Dec 10:00:00", "E.ZIP") + "\n",
       "+ 02 Dec 10:00:00 BINK Sent file C:\\FILES\\A.ZIP\n"
       "+ 02 Dec 10:00:00 BINK Sent file C:\\FILES\\B.ZIP\n"
       "+ 02 Dec 10:00:00 BINK Sent file C:\\FILES\\A.ZIP\n"
       "+ 07 Dec 11:00:00 BINK Sent file C:\\FILES\\E.ZIP\n",
       "3",
       "A.ZIP  <3> Archive a\nB.ZIP  <3> Archive b\nC.ZIP  <1> Archive c\n"
       "D.ZIP  <1> Archive d\nE.ZIP  <2> Archive e\n",
       10},
  };
  const std::string config = "AREAFILE C:\\MAX\\AREA.DAT\nMAILERTYPE BINKLEY\nDLLOG C:\\DL.LOG\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scratch_dir small, large;
    for (const scratch_dir* dir : {&small, &large}) {
      write_one_area_board(*dir, c.user_log, listing);
      dir->write("BINKLEY/BINKLEY.LOG", dos(c.mailer_log));
    }
    large.write("TALLIER.CFG", dos(config));
    small.write("TALLIER.CFG", dos(config + "MAXDLFILES " + c.max_files + "\n"));
    run_result clean = run_tallier(large.path(), {});
    ASSERT_EQ(clean.exit_code, 0) << clean.err;
    ASSERT_EQ(large.read("FILES/FILES.BBS"), dos(c.counted));

    int nights = 0;
    for (; nights < 8; ++nights) {
      run_result r = run_tallier(small.path(), {});
      if (r.exit_code == 0) break;
      EXPECT_EQ(r.exit_code, 2) << r.err;
      EXPECT_TRUE(contains(r.err, table_full)) << nights;
      EXPECT_FALSE(contains(r.out, table_full)) << nights;
    }
    EXPECT_GT(nights, 1);
    EXPECT_EQ(small.read("FILES/FILES.BBS"), large.read("FILES/FILES.BBS"));
    // The download log holds every line once, in the order the nights counted them.
    std::string small_log = small.read("DL.LOG"), large_log = large.read("DL.LOG");
    std::vector<std::string> small_lines, large_lines;
    for (auto [text, lines] : {std::pair{&small_log, &small_lines}, std::pair{&large_log, &large_lines}}) {
      for (size_t at = 0, end; (end = text->find('\n', at)) != std::string::npos; at = end + 1) {
        lines->push_back(text->substr(at, end - at));
      }
      std::sort(lines->begin(), lines->end());
    }
    EXPECT_EQ(small_lines, large_lines);
    EXPECT_EQ(small_lines.size(), c.lines);
  }
}

// Every line that tells of a failure that ends the run goes to standard
// error, where a cron line that throws the report away still sees it.
TEST(fatal_lines, go_to_standard_error) {
  scratch_dir dir;
  run_result r = run_tallier(dir.path(), {"-cNONE.CFG"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "* Config file not found: NONE.CFG\n  NONE.CFG: No such file or directory\n"
                   "* Error opening Config File: 'NONE.CFG'!  Terminating.\n");
  EXPECT_FALSE(contains(r.out, "NONE.CFG"));
}

// --check looks at every file a run needs and changes nothing: each path
// with its host path and state, then the drives; exit 0 only when a run
// would find everything it needs.
TEST(check, names_each_path_and_whether_a_run_finds_what_it_needs) {
  const struct {
    std::string why;
    std::string config;  // added to the board's configuration
    std::vector<std::string> args;
    std::vector<std::string> remove;  // files of the board taken away
    int exit_code;
    std::vector<std::string> lines;  // in the report, in this order
    std::string err = "";            // a line of standard error
  } cases[] = {
      {"a sound board", "", {}, {}, 0,
       {"  Config file       TALLIER.CFG\n", "/TALLIER.CFG: readable\n", "  User log          \\MAX\\MAX.LOG\n",
        "MAX/MAX.LOG: readable\n", "  Status file       TALLIER.DAT\n",
        "/TALLIER.DAT: readable, directory writable\n", "  Area file         C:\\MAX\\AREA.DAT\n",
        "  Listing           C:\\FILES\\UTILS\\FILES.BBS\n",
        "FILES/UTILS/FILES.BBS: readable, directory writable\n", "  Top list          TOPLIST.TXT\n",
        "  Download log      C:\\MAX\\DOWNLOAD.LOG\n", "MAX/DOWNLOAD.LOG: directory writable\n",
        "  Drive C:          TALLIER_DRIVE_C=", "Check passed"}},
      {"a first run", "", {}, {"TALLIER.DAT", "FILES/UTILS/FILES.BBS"}, 0,
       {"/TALLIER.DAT: not there: a first run counts every download in the logs; directory writable\n"}},
      // The listings hold counts: a run would take this for a run from
      // another directory and save nothing.
      {"no status file beside counted listings", "", {}, {"TALLIER.DAT"}, 1,
       {"/TALLIER.DAT: not there, but the listings hold counts of earlier runs: a run would save nothing\n",
        "  Area file         C:\\MAX\\AREA.DAT\n"},
       "* A run would save nothing: the listings hold counts of earlier runs, so the status file is "
       "elsewhere (another working directory, or STATUSFILE names it)\n"},
      {"no status file, every saved time ignored", "NOLASTDATE\n", {}, {"TALLIER.DAT"}, 0, {"Check passed"}},
      {"no user log", "", {}, {"MAX/MAX.LOG"}, 1, {"MAX/MAX.LOG: not there\n"}},
      {"no listing of an area", "", {}, {"FILES/UTILS/FILES.BBS"}, 0, {"FILES/UTILS/FILES.BBS: not there: passed over\n"}},
      {"no listing named", "", {"-d", "C:\\FILES\\NONE.BBS"}, {}, 1, {"FILES/NONE.BBS: not there\n"}},
      {"a drive without its variable", "TOPANSI D:\\TOPLIST.ANS\n", {}, {}, 1,
       {"  ANSI top list     D:\\TOPLIST.ANS\n", "-> (none): drive not mapped: set TALLIER_DRIVE_D\n",
        "  Drive D:          TALLIER_DRIVE_D is not set\n"}},
      {"a web page in a missing directory", "TOPHTML C:\\NODIR\\TOP.HTM\n", {}, {}, 1,
       {"  HTML top list     C:\\NODIR\\TOP.HTM\n",
        "NODIR/TOP.HTM: directory not writable: No such file or directory\n"}},
      {"a misspelt keyword", "TOPIGNORLIST C:\\X.LST\n", {}, {}, 1,
       {"Unknown words named above"}},
      {"a misspelt mailer", "MAILERTYPE Binkly\n", {}, {}, 1, {"Unknown words named above"},
       "* Unknown MAILERTYPE value in TALLIER.CFG, line 5: 'Binkly'"},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    write_counted_board(dir, c.config);
    for (const std::string& file : c.remove) fs::remove(dir.at(file));
    const auto before = snapshot(dir);
    std::vector<std::string> args = c.args;
    args.push_back("--check");
    run_result r = run_tallier(dir.path(), args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.why << "\n" << r.out << r.err;
    size_t at = 0;
    for (const std::string& line : c.lines) {
      const size_t found = r.out.find(line, at);
      EXPECT_NE(found, std::string::npos) << c.why << ": " << line << "\n" << r.out;
      if (found != std::string::npos) at = found + line.size();
    }
    EXPECT_EQ(contains(r.err, "* Check failed"), c.exit_code != 0) << c.why;
    EXPECT_TRUE(contains(r.err, c.err)) << c.why << "\n" << r.err;
    EXPECT_EQ(snapshot(dir), before) << c.why;
  }
}

}  // namespace
}  // namespace e2e

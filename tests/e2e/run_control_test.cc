// The start-up report, the order of the run and the bad-input paths of run control.
#include <gtest/gtest.h>

#include <regex>

#include "harness.h"

namespace {

using e2e::mark;

// The memory figure changes from run to run.
std::string masked(const std::string& out) {
  // Only the digits vary, so the label and its spacing must match exactly. If the report words
  // this line otherwise, the text passes through unchanged and the comparisons with memory_line
  // fail.
  return std::regex_replace(out, std::regex("memory              : [0-9]+ bytes"),
                            "memory              : N bytes");
}

std::string line(const std::string& text) { return mark + " " + text + "\n"; }

// The tests that use this line set no TALLIER_NOW of their own, so it has to agree with the time
// the harness pins by default.
const std::string begin_line = line("TALLIER begin execution on    : Tue Dec 22 12:00:00 2026");
// Matches only output that went through masked(); raw output has a number in place of N.
const std::string memory_line = line("Available memory              : N bytes");

TEST(startup, report_with_defaults_and_missing_configuration) {
  e2e::scratch_dir dir;
  e2e::run_result r = e2e::run_tallier(dir.path(), {"-nolog"});
  EXPECT_EQ(r.exit_code, 0);
  // The warning stands where the "Reading Config File" line would be, between the begin line and
  // the memory line.
  std::string want = e2e::banner() + begin_line + "* Config file not found: TALLIER.CFG\n" + memory_line +
                     line("Not reading Maximus log file");
  // Only the start of the output is compared, so later report lines can change without breaking
  // this test.
  EXPECT_EQ(masked(r.out).substr(0, want.size()), want);
  // A default file that is not there is no error: nothing on the error stream names it.
  EXPECT_EQ(r.err.find("TALLIER.CFG"), std::string::npos) << r.err;
}

TEST(startup, conditional_lines_in_order) {
  e2e::scratch_dir dir;
  // MAILERTYPE FD is set here while -nomailer is given below; the expected "Not reading mailer log
  // file" shows that the switch wins.
  dir.write("TALLIER.CFG", e2e::dos("MAILERTYPE FD\nNOBAKFILES\nEXCLUDEAREA Old\nINCLUDEAREA "
                                    "C:\\B.BBS\nIGNOREAREA Games\nIGNOREAREA C:\\A.BBS\n"));
  e2e::run_result r =
      e2e::run_tallier(dir.path(), {"-i14", "-nodates", "-nomailer", "-nolog", "-dC:\\A.BBS"});
  // The report has its own order, not that of the switches or of the file. Within a kind, the area
  // from the command line (A.BBS) comes before the one from the file (B.BBS), and the ignored
  // areas keep file order: Games, then A.BBS.
  std::string want = e2e::banner() + begin_line + line("Reading Config File           : TALLIER.CFG") +
                     memory_line + line("Insert at column           : 14") +
                     line("Finding file description immediately after filename") +
                     line("Not reading mailer log file") + line("Not reading Maximus log file") +
                     line("*.BAK files will be deleted.") +
                     line("Excluding file listing        : Old") +
                     line("Including file listing        : C:\\A.BBS") +
                     line("Including file listing        : C:\\B.BBS") +
                     line("Ignoring topfiles in area     : Games") +
                     line("Ignoring topfiles in area     : C:\\A.BBS");
  EXPECT_EQ(masked(r.out).substr(0, want.size()), want);
}

// At most one mode line is printed. No update outranks test mode, which outranks the deletion of
// backups: the first row asks for all three and gets only the first line.
TEST(startup, mode_lines) {
  struct row {
    std::vector<std::string> args;
    std::string config;
    std::string lines;
  } rows[] = {
      {{"-noupdate", "-t"}, "NOBAKFILES\n", line("FILES listings will not be modified.")},
      {{"-t"}, "NOBAKFILES\n", line("TEST MODE: only .BAK files will be written.")},
      {{}, "TESTMODE\n", line("TEST MODE: only .BAK files will be written.")},
      {{}, "NOUPDATE\n", line("FILES listings will not be modified.")},
      {{}, "NOBAKFILES\n", line("*.BAK files will be deleted.")},
      // A mailer type of none from the file writes no "Not reading" line.
      {{}, "MAILERTYPE NONE\n", ""},
  };
  // Each row gets a fresh directory, so nothing a run leaves behind can affect the next.
  for (const row& x : rows) {
    e2e::scratch_dir dir;
    dir.write("TALLIER.CFG", e2e::dos(x.config));
    std::vector<std::string> args = x.args;
    args.push_back("-nolog");
    e2e::run_result r = e2e::run_tallier(dir.path(), args);
    // A mailer line would come between the memory line and the Maximus line, so this exact
    // sequence also proves its absence in the MAILERTYPE NONE row.
    std::string want = line("Reading Config File           : TALLIER.CFG") + memory_line +
                       line("Not reading Maximus log file") + x.lines;
    std::string out = masked(r.out);
    size_t at = out.find(mark + " Reading Config File");
    // Must stop the test here, since substr throws when its start is npos.
    ASSERT_NE(at, std::string::npos) << x.config;
    EXPECT_EQ(out.substr(at, want.size()), want) << x.config;
    // The next line is no mode line.
    std::string rest = out.substr(at + want.size());
    EXPECT_EQ(rest.find("TEST MODE"), std::string::npos) << x.config;
    EXPECT_EQ(rest.find("will be deleted"), std::string::npos) << x.config;
  }
}

TEST(startup, named_configuration_that_cannot_be_opened_ends_the_run) {
  e2e::scratch_dir dir;
  e2e::run_result r = e2e::run_tallier(dir.path(), {"-cC:\\NONE.CFG", "-nolog"});
  EXPECT_EQ(r.exit_code, 1);
  // Compared whole: the run stops before the memory line.
  EXPECT_EQ(r.out, e2e::banner() + begin_line);
  EXPECT_EQ(r.err, "* Config file not found: C:\\NONE.CFG\n  " + dir.at("NONE.CFG") +
                       ": No such file or directory\n"
                       "* Error opening Config File: 'C:\\NONE.CFG'!  Terminating.\n");
  // The failed run must leave no status file.
  EXPECT_FALSE(dir.exists("TALLIER.DAT"));
}

TEST(startup, configuration_path_is_mapped_to_the_drive_ignoring_case) {
  e2e::scratch_dir dir;
  dir.write("Board/Sub/Tallier.Cfg", e2e::dos("EXCLUDEAREA Marker\n"));
  // With the drive set, C: and rooted paths lie inside it, in any letter case.
  for (std::string name : {"-cC:\\BOARD\\SUB\\TALLIER.CFG", "-c\\board\\sub\\tallier.cfg",
                                  "-cc:/Board/Sub/Tallier.Cfg"}) {
    e2e::run_result r = e2e::run_tallier(dir.path(), {name, "-nolog"});
    EXPECT_EQ(r.exit_code, 0) << name;
    // The marker shows that this very file was read, which the exit status alone would not.
    EXPECT_NE(r.out.find("Excluding file listing        : Marker\n"), std::string::npos) << name;
  }
  // A relative path is relative to the current directory.
  e2e::run_result rel = e2e::run_tallier(dir.path(), {"-cBOARD\\SUB\\TALLIER.CFG", "-nolog"});
  // A named file that cannot be opened gives 1, so 0 means it was found.
  EXPECT_EQ(rel.exit_code, 0);
  // Without the drive variable, C:\ is the host root, where the file is not.
  e2e::run_result root =
      e2e::run_tallier(dir.path(), {"-cC:\\BOARD\\SUB\\TALLIER.CFG", "-nolog"}, {{"TALLIER_DRIVE_C", ""}});
  EXPECT_EQ(root.exit_code, 1);
  // Another drive letter uses its own variable.
  e2e::run_result other = e2e::run_tallier(dir.path(), {"-cE:\\SUB\\TALLIER.CFG", "-nolog"},
                                           {{"TALLIER_DRIVE_E", dir.at("Board")}});
  // E: stands for Board, so E:\SUB\TALLIER.CFG leads to Board/Sub/Tallier.Cfg.
  EXPECT_EQ(other.exit_code, 0);
}

TEST(startup, malformed_pinned_clock_is_refused) {
  // In turn: a space for the T, month 13, 30 February, a time before 1970, hour 24, no date at
  // all, and a zone suffix on what must be local time.
  for (std::string value :
       {"2026-12-22 12:00:00", "2026-13-01T00:00:00", "2026-02-30T00:00:00", "1969-12-31T23:59:59",
        "2026-12-22T24:00:00", "x", "2026-12-22T12:00:00Z"}) {
    e2e::scratch_dir dir;
    e2e::run_result r = e2e::run_tallier(dir.path(), {"-nolog"}, {{"TALLIER_NOW", value}});
    EXPECT_EQ(r.exit_code, 1) << value;
    // The banner comes out before the clock is checked, the begin line only after.
    EXPECT_EQ(r.out, e2e::banner()) << value;
    EXPECT_EQ(r.err, "* Invalid TALLIER_NOW: '" + value +
                         "' (expected a local time as YYYY-MM-DDThh:mm:ss)\n");
  }
}

TEST(startup, pinned_clock_follows_the_time_zone) {
  e2e::scratch_dir dir;
  e2e::run_result r = e2e::run_tallier(dir.path(), {"-nolog"},
                                       {{"TALLIER_NOW", "2026-07-04T08:09:10"}, {"TZ", "America/New_York"}});
  // New York is four hours behind UTC in July, so a value wrongly read as UTC would print as
  // 04:09:10.
  EXPECT_NE(r.out.find(line("TALLIER begin execution on    : Sat Jul 04 08:09:10 2026")), std::string::npos);
}

}  // namespace

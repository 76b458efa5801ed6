// The usage text and its exit code.
#include <gtest/gtest.h>

#include "board.h"

namespace {

std::string usage(const std::string& logfile) {
  return "  Reads Maximus user log file and modifies download file listings.\n\n"
         "Usage:\n\tTALLIER [-l<logfile>] [-a<AREA.DAT filespec>] [-o<topfile>]\n"
         "\t        [-d<FILES.BBS filespec>] [-t] [-i<column #>]\n"
         "\t        [-c<configfile>] [-nomailer] [-nolog] [-nodates] [-noupdate]\n\n"
         "Where:\n"
         "\t-t           = TEST MODE (make update to <FILES>.BAK for examination)\n"
         "\t-i<column #> = force TALLIER to insert dl counts at column # in list\n"
         "\t-nomailer    = do not read any mailer log file\n"
         "\t-nolog       = do not read Maximus log file\n"
         "\t-nodates     = find file description point right after filename\n"
         "\t-noupdate    = do not modify file listings, for generating top lists\n"
         "\nExamples:  TALLIER -lC:\\MAX\\MAX.LOG -dC:\\BBSFILES\\UPLOADS\\FILES.BBS -i14\n"
         "           TALLIER -c\\DL\\TALLIER.CFG -dFILES.BBS -nomailer -nolog -nodates\n"
         "\nIf no parameters are specified, TALLIER processes FILES.BBS in the\n"
         "current directory, and the Maximus log file at " +
         logfile + "\n";
}

class help_switch : public testing::TestWithParam<const char*> {};

TEST_P(help_switch, writes_usage_after_banner_and_exits_1) {
  e2e::scratch_dir dir;
  // A configuration file that would change the log name is not read.
  dir.write("TALLIER.CFG", e2e::dos("LOGFILE OTHER.LOG\n"));
  e2e::run_result r = e2e::run_tallier(dir.path(), {"-t", GetParam(), "-lIGNORED.LOG"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, e2e::banner() + usage("\\MAX\\MAX.LOG"));
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(dir.exists("TALLIER.DAT"));
}

INSTANTIATE_TEST_SUITE_P(all, help_switch,
                         testing::Values("/H", "-H", "-help", "?x", "/?", "-?", "/h", "?"));

TEST(usage, names_the_log_of_an_earlier_switch) {
  e2e::scratch_dir dir;
  e2e::run_result r = e2e::run_tallier(dir.path(), {"-lC:\\X.LOG", "-?"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, e2e::banner() + usage("C:\\X.LOG"));
}

}  // namespace

namespace {

TEST(usage, long_help_and_version_exit_0) {
  e2e::scratch_dir dir;
  // The help text alone (its lines are checked against the switches by the
  // unit tests); nothing else is looked at.
  e2e::run_result help = e2e::run_tallier(dir.path(), {"-lC:\\X.LOG", "--help", "-?", "-lY.LOG"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("Usage: tallier [switch]...\n", 0), 0u) << help.out;
  EXPECT_TRUE(e2e::contains(help.out, "\n  --help "));
  EXPECT_TRUE(e2e::contains(help.out, "\nWithout switches, TALLIER reads TALLIER.CFG"));
  EXPECT_EQ(help.err, "");
  // Only the version, for a script; nothing else is looked at.
  e2e::run_result version = e2e::run_tallier(dir.path(), {"-noupdat", "--VERSION", "-?"},
                                             {{"TALLIER_NOW", "malformed"}});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "TALLIER 1.0\n");
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(dir.list().empty());
}

// A misspelt switch is named, with every other one, and the run ends with 1
// before it does anything.
TEST(usage, an_unknown_switch_is_named_and_the_run_ends_with_1) {
  e2e::scratch_dir dir;
  dir.write("FILES.BBS", e2e::dos("EDITOR.ZIP   <12> Full-screen text editor\n"));
  e2e::run_result r = e2e::run_tallier(dir.path(), {"-noupdat", "-nolog", "", "-dFILES.BBS", "C:\\LOG"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "* Unknown switch ignored: -noupdat\n"
            "* Unknown switch ignored: \n"
            "* Unknown switch ignored: C:\\LOG\n"
            "* Nothing done: correct the words named above and run again.\n");
  EXPECT_EQ(dir.list(), std::vector<std::string>{"FILES.BBS"});
  // Before a help switch too; the usage text keeps its exit code.
  e2e::run_result help = e2e::run_tallier(dir.path(), {"-x", "-h"});
  EXPECT_EQ(help.exit_code, 1);
  EXPECT_EQ(help.err, "* Unknown switch ignored: -x\n");
}

}  // namespace

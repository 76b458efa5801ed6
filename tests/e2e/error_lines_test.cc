// Every error line that names a file is followed by one line that says what
// was tried: two blanks, the host path, a colon, a blank and the system's
// reason; on a board without drive variables, the variable that would map
// the drive of the path.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board.h"

namespace e2e {
namespace {

// Runs the program once per table row, each time in a fresh scratch directory, and compares the
// exit code and the whole error output with what the row expects. A row gives the arguments, the
// environment and the directories to put where the program expects a file. Its expected text is a
// function, called after the run, because some of the host paths in it depend on that row's
// scratch directory. Rows that fail on the user log end with 1; the later ones pass -nolog to get
// beyond it and end with 2.
const std::string nothing_saved = "* Nothing saved: the next run counts these downloads again\n";

TEST(error_lines, name_the_host_path_tried_and_the_reason) {
  const std::string unset_c = "";  // an empty value unsets the variable
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    // A directory under the name of a file makes opening that file fail with "Is a directory".
    std::vector<std::string> directories;  // made in the board before the run
    int exit_code;
    std::function<std::string(const scratch_dir&)> err;
  } cases[] = {
      {"user log missing on drive C", {"-lC:\\MAX\\MAX.LOG"}, {}, {}, 1,
       [](const scratch_dir& d) {
         return "* Unable to open: C:\\MAX\\MAX.LOG!\n  " + d.at("MAX/MAX.LOG") +
                ": No such file or directory\n";
       }},
      {"user log missing, no drive variable", {"-lC:\\MAX\\MAX.LOG"}, {{"TALLIER_DRIVE_C", unset_c}}, {}, 1,
       [](const scratch_dir&) {
         // Drive C: falls back to the host root here, so the row holds only on a machine that has
         // no /MAX/MAX.LOG.
         return std::string("* Unable to open: C:\\MAX\\MAX.LOG!\n"
                            "  /MAX/MAX.LOG: No such file or directory (C: is the host root; set "
                            "TALLIER_DRIVE_C to the board's drive C: directory)\n");
       }},
      {"rooted user log, no drive variable", {}, {{"TALLIER_DRIVE_C", unset_c}}, {}, 1,
       [](const scratch_dir&) {
         // No argument names a log, so this path is the program's own default; it has no drive
         // letter and still resolves as drive C:.
         return std::string("* Unable to open: \\MAX\\MAX.LOG!\n"
                            "  /MAX/MAX.LOG: No such file or directory (C: is the host root; set "
                            "TALLIER_DRIVE_C to the board's drive C: directory)\n");
       }},
      {"drive-relative user log, no drive variable", {"-lC:MAX.LOG"}, {{"TALLIER_DRIVE_C", unset_c}}, {}, 1,
       [](const scratch_dir&) {
         // No backslash follows the colon, so the path is relative: C:MAX.LOG becomes MAX.LOG in
         // the current directory, not /MAX.LOG.
         return std::string("* Unable to open: C:MAX.LOG!\n"
                            "  MAX.LOG: No such file or directory (C: is the current directory; set "
                            "TALLIER_DRIVE_C to the board's drive C: directory)\n");
       }},
      {"user log on a drive without its variable", {"-lD:\\MAX\\MAX.LOG"}, {}, {}, 1,
       [](const scratch_dir&) {
         // Unlike C:, an unmapped D: has no fallback directory, so the second line holds neither a
         // host path nor a system reason.
         return std::string("* Unable to open: D:\\MAX\\MAX.LOG!\n"
                            "  Drive D: is not mapped: set TALLIER_DRIVE_D to its directory.\n");
       }},
      {"AREA.DAT missing", {"-nolog", "-aC:\\MAX\\AREA.DAT"}, {}, {}, 2,
       [](const scratch_dir& d) {
         return "* Unable to open Max AREA file: No such file or directory\n  " + d.at("MAX/AREA.DAT") +
                ": No such file or directory\n" + nothing_saved;
       }},
      {"listing missing", {"-nolog", "-dC:\\FILES\\NONE.BBS"}, {}, {}, 2,
       [](const scratch_dir& d) {
         return "\t* Unable to open: C:\\FILES\\NONE.BBS!\n  " + d.at("FILES/NONE.BBS") +
                ": No such file or directory\n" + nothing_saved;
       }},
      {"top list where a directory is", {"-nolog", "-oC:\\TOP"}, {}, {"TOP"}, 2,
       [](const scratch_dir& d) {
         return "* Unable to open: C:\\TOP for output!\n  " + d.at("TOP") + ": Is a directory\n";
       }},
      {"owed ledger that cannot be read", {"-nolog"}, {}, {"TALLIER.OWE"}, 2,
       [](const scratch_dir&) {
         // The ledger is opened by its bare name, so the scratch directory does not show in the
         // host path.
         return std::string("* Unable to open: TALLIER.OWE for input!\n  TALLIER.OWE: Is a directory\n");
       }},
      {"journal that cannot be read", {"-nolog"}, {}, {"TALLIER.JNL"}, 2,
       [](const scratch_dir&) {
         return std::string("* Unable to read: TALLIER.JNL: Is a directory\n"
                            "  TALLIER.JNL: Is a directory\n");
       }},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    dir.write("TALLIER.CFG", dos("NOLASTDATE\n"));
    // Writing KEEP below the name is what creates the directory.
    for (const std::string& d : c.directories) dir.write(d + "/KEEP", "");
    const run_result r = run_tallier(dir.path(), c.args, c.env);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(r.err, c.err(dir)) << c.what;
  }
}

}  // namespace
}  // namespace e2e

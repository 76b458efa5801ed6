// The status file that carries the gates from one run to the next.
#include <gtest/gtest.h>

#include "board.h"

namespace e2e {
namespace {

using namespace std::string_literals;

// As a date this triple means no saved date, shown as "(none)"; as a time it is midnight, so "0 1
// 126" with this time shows as Thu Jan 01 00:00:00 2026.
const std::string zero = "0 0 0";
const std::string log_changed = "* Max Log filename changed; last date is invalid & ignored!\n";
const std::string mailer_changed =
    "* Mailer Log filename changed; last date is invalid & ignored!\n";

std::string last_download(const std::string& time) {
  return p("Last Download                 : " + time + "\n");
}
std::string last_freq(const std::string& time) {
  return p("Last F'req.                   : " + time + "\n");
}

// With -skip_user_log and no mailer both saved times are written back as they were
// read, so the file written shows what was read.
TEST(status_file, damaged_or_hand_edited_files_keep_unread_fields) {
  // Names TALLIER.DAT even in the rows without a configuration file, as that is the default status
  // file.
  const std::string reading = p("Reading status file           : TALLIER.DAT\n");
  // The longest name that can still match. One more character, as in the row that appends an X,
  // makes it a changed name.
  const std::string name79(79, 'N');
  // `config` is empty where the default log names apply. `status` holds the raw bytes of the file,
  // and `report` is only the output between the "Not reading" line and the closing lines. Dates
  // count months from 0 and years from 1900, so "9 5 126" is 5 October 2026.
  struct row {
    const char* why;
    std::string config;
    std::string status;
    std::string report;
    std::string written;
  } rows[] = {
      {"empty: both names changed", "", "",
       reading + log_changed + last_download("(none)") + mailer_changed + last_freq("(none)"),
       status_text(zero, zero, zero, zero)},
      {"names in other letter case", "",
       dos("\\max\\max.log\n9 5 126 \n9 41 7 \n\\binkley\\BINKLEY.log\n10 25 126\n9 0 0\n\n"),
       reading + last_download("Mon Oct 05 09:41:07 2026") +
           last_freq("Wed Nov 25 09:00:00 2026"),
       status_text("9 5 126", "9 41 7", "10 25 126", "9 0 0")},
      {"tokens, not lines", "",
       "\\MAX\\MAX.LOG 9 5 126\t9 41 7 \\BINKLEY\\BINKLEY.LOG\n\n\n0 1 126 0 0 0",
       reading + last_download("Mon Oct 05 09:41:07 2026") +
           last_freq("Thu Jan 01 00:00:00 2026"),
       status_text("9 5 126", "9 41 7", "0 1 126", zero)},
      {"cut after the user log: the first name is compared again", "",
       dos("\\MAX\\MAX.LOG\n9 5 126 \n9 41 7 \n"),
       reading + last_download("Mon Oct 05 09:41:07 2026") + mailer_changed +
           last_freq("(none)"),
       status_text("9 5 126", "9 41 7", zero, zero)},
      {"cut inside a number", "", "\\MAX\\MAX.LOG\r\n9 5 12",
       reading + last_download("(none)") + mailer_changed + last_freq("(none)"),
       status_text("9 5 12", zero, zero, zero)},
      {"a token that is no number stops its group and is read as the next name", "",
       "\\MAX\\MAX.LOG 9 x5 126 9 41 7 \\BINKLEY\\BINKLEY.LOG 0 1 126 0 0 0",
       reading + last_download("(none)") + mailer_changed + last_freq("(none)"),
       status_text("9 0 0", zero, "126 9 0", "7 0 0")},
      {"a name longer than 79 characters is a changed name", "LOGFILE " + name79 + "\n",
       name79 + "X 9 5 126 9 41 7 \\BINKLEY\\BINKLEY.LOG 0 1 126 0 0 0",
       reading + log_changed + last_download("(none)") + last_freq("Thu Jan 01 00:00:00 2026"),
       status_text("9 5 0", "9 41 7", "0 1 126", zero, name79)},
      {"a name of 79 characters matches", "LOGFILE " + name79 + "\n",
       name79 + " 9 5 126 9 41 7 \\BINKLEY\\BINKLEY.LOG 0 1 126 0 0 0",
       reading + last_download("Mon Oct 05 09:41:07 2026") +
           last_freq("Thu Jan 01 00:00:00 2026"),
       status_text("9 5 126", "9 41 7", "0 1 126", zero, name79)},
      {"a NUL in a name, and Ctrl-Z ends the text", "",
       "\\MAX\\MAX.LOG\0 9 5 126 9 41 7\x1A\\BINKLEY\\BINKLEY.LOG 0 1 126 0 0 0"s,
       reading + log_changed + last_download("(none)") + mailer_changed + last_freq("(none)"),
       status_text("9 5 0", "9 41 7", zero, zero)},
      {"numbers beyond the fields", "",
       "\\MAX\\MAX.LOG 99999999999999999999999999 5 126 -99999 41 7",
       reading + last_download("(none)") + mailer_changed + last_freq("(none)"),
       status_text("32767 5 126", "-32768 41 7", zero, zero)},
      {"binary bytes", "", "\xFF\x01\x02 \x80\x90\n\0\0\0 -- ++ 12-3 \t\v\f"s,
       reading + log_changed + last_download("(none)") + mailer_changed + last_freq("(none)"),
       status_text(zero, zero, zero, zero)},
  };
  // The row with "x5" shows how reading resumes: the date stops at 9 0 0, the time gets nothing,
  // and "x5" becomes the mailer's name. The mailer date then takes 126 9 41 and the time takes 7
  // before the next name stops it. As "x5" is a changed name the year is cleared, which leaves
  // "126 9 0" and "7 0 0".
  for (const row& x : rows) {
    scratch_dir dir;
    if (!x.config.empty()) dir.write("TALLIER.CFG", dos(x.config));
    // Written without dos(), since a row's NULs, Ctrl-Z and bare line ends must reach the program
    // unchanged.
    dir.write("TALLIER.DAT", x.status);
    run_result r = run_tallier(dir.path(), {"-nolog"});
    EXPECT_EQ(r.exit_code, 0) << x.why;
    EXPECT_EQ(r.err, "") << x.why;
    EXPECT_EQ(after_memory(r.out), p("Not reading Maximus log file\n") + x.report + closing(0))
        << x.why;
    // Shows what the report hides behind "(none)": a changed name clears only the year, so 9 5 126
    // comes back as 9 5 0 with its time kept, and numbers too large or too small are held at 32767
    // and -32768.
    EXPECT_EQ(dir.read("TALLIER.DAT"), x.written) << x.why;
  }
}

TEST(status_file, a_renamed_log_is_counted_from_its_start) {
  scratch_dir dir;
  dir.write("TALLIER.CFG", dos("LOGFILE C:\\LOGS\\NEW.LOG\n"));
  // The saved time is exactly that of the log's one entry. Were it still in force, the entry would
  // be ignored, so a count of 1 shows that the new name has lifted it.
  dir.write("TALLIER.DAT", status_text("9 5 126", "9 41 7", zero, zero));
  dir.write("LOGS/NEW.LOG", dos(dl_line("05 Oct 09:41:07", "OLD.ZIP") + "\n"));
  run_result r = run_tallier(dir.path(), {});
  // The mailer's name still matches, so its line says "(none)" for want of a saved date, without
  // the message about a changed name.
  EXPECT_EQ(after_memory(r.out), p("Reading status file           : TALLIER.DAT\n") + log_changed +
                                     last_download("(none)") + last_freq("(none)") +
                                     user_log_report("C:\\LOGS\\NEW.LOG", 1, 0, 0, 1) +
                                     closing(1));
  // The new name is saved together with the time of the entry just counted, which makes the next
  // run start after it.
  EXPECT_EQ(dir.read("TALLIER.DAT"),
            status_text("9 5 126", "9 41 7", zero, zero, "C:\\LOGS\\NEW.LOG"));
}

TEST(status_file, noupdate_leaves_it_untouched_and_counts_again) {
  scratch_dir dir;
  // One second before the log entry at 09:41:07, so the entry passes the gate.
  const std::string saved = status_text("9 5 126", "9 41 6", zero, zero);
  dir.write("TALLIER.DAT", saved);
  dir.write("MAX/MAX.LOG", dos(dl_line("05 Oct 09:41:07", "A.ZIP") + "\n"));
  // The second run must report the same count as the first. If the first had moved the saved time
  // on to 09:41:07, the second would ignore the entry.
  for (int run = 0; run < 2; ++run) {
    run_result r = run_tallier(dir.path(), {"-noupdate"});
    EXPECT_EQ(after_memory(r.out), p("FILES listings will not be modified.\n") +
                                       status_read("Mon Oct 05 09:41:06 2026", "(none)") +
                                       user_log_report("\\MAX\\MAX.LOG", 1, 0, 0, 1) +
                                       p("File counts updated   : 0/1.\n") +
                                       p("Writing topfiles list : TOPLIST.TXT\n") +
                                       p("End of processing.\n"));
    EXPECT_EQ(dir.read("TALLIER.DAT"), saved);
  }
}

TEST(status_file, nolastdate_reads_nothing_and_still_writes) {
  scratch_dir dir;
  dir.write("TALLIER.CFG", dos("NOLASTDATE\n"));
  // Equal to the entry's time, so the entry is counted only if this saved time is not used.
  dir.write("TALLIER.DAT", status_text("9 5 126", "9 41 7", zero, zero));
  dir.write("MAX/MAX.LOG", dos(dl_line("05 Oct 09:41:07", "A.ZIP") + "\n"));
  run_result r = run_tallier(dir.path(), {});
  // Neither the line about reading the status file nor the saved times appear; the line about
  // ignoring it stands in their place.
  EXPECT_EQ(after_memory(r.out),
            p("Ignoring Tallier status file, no log date checks are being done!\n") +
                user_log_report("\\MAX\\MAX.LOG", 1, 0, 0, 1) + closing(1));
  EXPECT_EQ(dir.read("TALLIER.DAT"), status_text("9 5 126", "9 41 7", zero, zero));
}

TEST(status_file, a_file_that_cannot_be_read_or_written_is_reported) {
  // A status file that exists and cannot be read gives no saved times:
  // replacing it would count every download of the logs again for good. The
  // run commits nothing (a status file that cannot be written keeps the
  // journal: see the commit tests).
  scratch_dir dir;
  // The file inside makes SUBDIR a directory, so the status file's name exists but reading it
  // fails.
  dir.write("SUBDIR/KEEP", "kept");
  dir.write("TALLIER.CFG", dos("STATUSFILE SUBDIR\n"));
  run_result r = run_tallier(dir.path(), {"-nolog"});
  // The run goes on to its end but saves nothing, hence 2; the second half of this test expects 1
  // from a run that stops at the lock.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "* Unable to open: SUBDIR for input!\n  SUBDIR: Is a directory\n"
                   "* Nothing saved: the next run counts these downloads again\n");
  EXPECT_EQ(after_memory(r.out), p("Not reading Maximus log file\n") +
                                     p("Reading status file           : SUBDIR\n") +
                                     p("File counts updated   : 0/0.\n") + p("End of processing.\n"));
  // No TOPLIST.TXT: the top list is held back along with the counts. The lock file stays behind
  // after the run. The outer parentheses keep the macro from splitting the list at its commas.
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"SUBDIR", "TALLIER.CFG", "TALLIER.LCK"}));
  EXPECT_EQ(dir.read("SUBDIR/KEEP"), "kept");

  // In a directory that does not exist not even the lock can be taken.
  scratch_dir none;
  // The lock is made beside the status file, so the missing NODIR already stops the run there.
  none.write("TALLIER.CFG", dos("STATUSFILE NODIR\\TALLIER.DAT\n"));
  r = run_tallier(none.path(), {"-nolog"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "* Unable to lock: NODIR\\TALLIER.LCK: No such file or directory\n"
                   "  NODIR/TALLIER.LCK: No such file or directory\n");
  // The output ends before the line about reading the status file, because the lock comes first.
  EXPECT_EQ(after_memory(r.out), p("Not reading Maximus log file\n"));
  EXPECT_EQ(none.list(), (std::vector<std::string>{"TALLIER.CFG"}));
}

}  // namespace
}  // namespace e2e

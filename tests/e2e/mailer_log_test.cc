// Counting the files that the front-end mailer sent (F'reqs).
#include <gtest/gtest.h>

#include "board.h"

namespace e2e {
namespace {

const std::string zero = "0 0 0";

TEST(mailer_log, frontdoor_dates_sent_lines_by_the_date_line_before_them) {
  scratch_dir dir;
  dir.write("TALLIER.CFG", dos("MAILERTYPE FD\nMAILERFILE C:\\FD\\FD.LOG\n"));
  // The gate: 25 October 09:00:00, the date of sent lines before any date
  // line. The log name is accepted in any letter case.
  dir.write("TALLIER.DAT", status_text(zero, zero, "9 25 126", "9 0 0", "\\MAX\\MAX.LOG",
                                       "c:\\fd\\fd.log"));
  dir.write("FD/FD.LOG", dos("* 09:00:00  Sent C:\\FILES\\EARLY.ZIP; 1234 bytes, 2 sec\n"
                             "* 09:00:01  Sent C:\\FILES\\EARLY.ZIP; 1234 bytes, 2 sec\n"
                             "----------  Thu 05 Nov 26, FrontDoor session\n"
                             "  10:00:00  Sent C:\\FILES\\NOVA.ZIP; 12345 bytes\n"
                             "  10:05:00  Sent c:\\files\\nova.zip\n"
                             "  10:06:00  Rcvd C:\\INBOUND\\X.ZIP; 99 bytes\n"
                             "  10:07:00  Sent C:\\FILES\\NOVA.ZIP; again\n"
                             "\n"
                             "----------  Sun 01 Nov 26\n"
                             "  11:00:00  Sent ;\n"));
  run_result r = run_tallier(dir.path(), {"-nolog"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  // EARLY.ZIP at the gate is ignored, a second later counted; nova.zip keeps
  // its case and is a name of its own; the empty path counts under "".
  EXPECT_EQ(after_memory(r.out), p("Not reading Maximus log file\n") +
                                     status_read("(none)", "Sun Oct 25 09:00:00 2026") +
                                     mailer_opening("Frontdoor", "C:\\FD\\FD.LOG") +
                                     mailer_report(6, 1, 1, 4) + closing(4));
  EXPECT_EQ(dir.read("TALLIER.DAT"),
            status_text(zero, zero, "10 1 126", "11 0 0", "\\MAX\\MAX.LOG", "C:\\FD\\FD.LOG"));
}

TEST(mailer_log, binkley_takes_the_path_to_the_line_end_in_capitals) {
  scratch_dir dir;
  dir.write("TALLIER.CFG", dos("MAILERTYPE BINKLEY\n"));
  dir.write("BINKLEY/BINKLEY.LOG",
            dos("+ 05 Oct 09:41:07 BINK Sent file c:\\files\\editor.zip\n"
                "+ 05 Oct 09:42:00 BINK Sent file C:\\FILES\\EDITOR.ZIP\n"
                "+ 05 Oct 09:43:00 BINK Rcvd file C:\\IN\\X.ZIP\n"
                "+ 05 Oct 09:44:00 BINK Sent file C:\\FILES\\NOTES.TXT; resumed\n"
                "  05 Oct 09:45:00 BINK Sent\n"
                ": 05 Oct 09:46:00 BINK sent file X.ZIP\n"
                "x\n"));
  run_result r = run_tallier(dir.path(), {"-nolog"});
  EXPECT_EQ(r.err, no_status);
  EXPECT_EQ(after_memory(r.out), p("Not reading Maximus log file\n") +
                                     p("Reading status file           : TALLIER.DAT\n") +
                                     mailer_opening("Binkley", "\\BINKLEY\\BINKLEY.LOG") +
                                     mailer_report(4, 0, 1, 3) + closing(3));
  EXPECT_EQ(dir.read("TALLIER.DAT"), status_text(zero, zero, "9 5 126", "9 45 0"));
}

TEST(mailer_log, dbridge_needs_a_dot_and_ends_the_path_at_a_comma) {
  scratch_dir dir;
  dir.write("TALLIER.CFG", dos("MAILERTYPE D'BRIDGE\nMAILERFILE C:\\DB\\DB.LOG\n"));
  dir.write("DB/DB.LOG", dos("10/05/93 09:41  1:1 S: C:\\FILES\\EDITOR.ZIP, 12345 bytes\n"
                             "10/05/93 09:42  1:1 S: C:\\FILES\\README, 100 bytes\n"
                             "10/05/93 09:43  1:1 S: C:\\FILES\\A.ZIP,B.ZIP\n"
                             "10/05/93 09:44  1:1 R: C:\\IN\\X.ZIP\n"
                             "12/21/26 09:46  1:1 S: c:\\files\\editor.zip\n"
                             "10/05/-1 09:47  1:1 S: C:\\FILES\\OLD.ZIP\n"));
  run_result r = run_tallier(dir.path(), {"-nolog"});
  // README has no dot and is not seen; the year 26 is 2026; OLD.ZIP of the
  // year -1 has no time and is ignored, and the saved time stays that of the
  // line before it.
  EXPECT_EQ(after_memory(r.out), p("Not reading Maximus log file\n") +
                                     p("Reading status file           : TALLIER.DAT\n") +
                                     mailer_opening("D'Bridge", "C:\\DB\\DB.LOG") +
                                     mailer_report(4, 1, 0, 3) + closing(3));
  EXPECT_EQ(dir.read("TALLIER.DAT"),
            status_text(zero, zero, "11 21 126", "9 46 0", "\\MAX\\MAX.LOG", "C:\\DB\\DB.LOG"));
}

TEST(mailer_log, the_filter_passes_over_the_mailers_own_files) {
  // The mailer's own files, then other names.
  const char* names[] = {"FILE.MO1",  "FILE.su9",  "FILE.PKT", "file.tic", "FILE.CUT", "0000FFFF.FR0",
                         "FILE.DLO",  "FILE.clo",  "FILE.Fle", "FILE.We12", "FILE.MOX", "FILE.ZIP",
                         "FILE.MO",   "FILE.XY1",  "FILE.TU",  "FILE.PKT1", "FILE.TICK", "FILE.PK"};
  std::string log = "----------  Thu 05 Nov 26\n";
  for (const char* name : names) log += "  10:00:00  Sent C:\\OUT\\" + std::string(name) + "\n";
  struct row {
    const char* config;
    unsigned counted;  // the other names alone with the filter
  } rows[] = {{"MAILERTYPE FD\n", 18}, {"MAILERTYPE FD\nIGNOREMAILERFILES\n", 8}};
  for (const row& x : rows) {
    scratch_dir dir;
    dir.write("TALLIER.CFG", dos(std::string(x.config) + "MAILERFILE FD.LOG\n"));
    dir.write("FD.LOG", dos(log));
    run_result r = run_tallier(dir.path(), {"-nolog"});
    EXPECT_EQ(after_memory(r.out), p("Not reading Maximus log file\n") +
                                       p("Reading status file           : TALLIER.DAT\n") +
                                       mailer_opening("Frontdoor", "FD.LOG") +
                                       mailer_report(x.counted, 0, 0, x.counted) +
                                       closing(x.counted))
        << x.config;
  }
}

TEST(mailer_log, a_full_table_ignores_the_rest_of_both_logs_until_the_next_run) {
  scratch_dir dir;
  dir.write("TALLIER.CFG", dos("MAXDLFILES 1\nMAILERTYPE BINKLEY\n"));
  dir.write("MAX/MAX.LOG", dos(dl_line("05 Oct 09:00:00", "A.ZIP") + "\n" +
                               dl_line("05 Oct 09:00:01", "A.ZIP") + "\n" +
                               dl_line("05 Oct 09:00:02", "B.ZIP") + "\n"));
  dir.write("BINKLEY/BINKLEY.LOG", dos("+ 05 Oct 10:00:00 BINK Sent file A.ZIP\n"));
  run_result r = run_tallier(dir.path(), {});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, no_status + table_full +
                       "  The next run counts them; a larger MAXDLFILES counts them in one run.\n");
  EXPECT_EQ(after_memory(r.out),
            p("Reading status file           : TALLIER.DAT\n") +
                user_log_report("\\MAX\\MAX.LOG", 3, 2, 0, 1) +
                mailer_opening("Binkley", "\\BINKLEY\\BINKLEY.LOG") + mailer_report(1, 1, 0, 1) +
                closing(1));
  // The user log's saved time is that of the line that filled the table; the
  // mailer log counted nothing and keeps the time it had, none.
  EXPECT_EQ(dir.read("TALLIER.DAT"), status_text("9 5 126", "9 0 0", "0 0 0", "0 0 0"));
}

TEST(mailer_log, a_missing_log_is_reported_and_the_run_goes_on) {
  scratch_dir dir;
  dir.write("TALLIER.CFG", dos("MAILERTYPE FD\nMAILERFILE C:\\FD\\NONE.LOG\n"));
  dir.write("MAX/MAX.LOG", dos(dl_line("05 Oct 09:41:07", "EDITOR.ZIP") + "\n"));
  run_result r = run_tallier(dir.path(), {});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, no_status + "* Unable to open: C:\\FD\\NONE.LOG!\n  " + dir.at("FD/NONE.LOG") +
                       ": No such file or directory\n");
  EXPECT_EQ(after_memory(r.out), p("Reading status file           : TALLIER.DAT\n") +
                                     user_log_report("\\MAX\\MAX.LOG", 1, 0, 0, 1) +
                                     mailer_opening("Frontdoor", "C:\\FD\\NONE.LOG") + closing(1));
  // Nothing of the mailer log was read: it keeps the name and time it had,
  // none on a first run, so that the next run counts the whole log.
  EXPECT_EQ(dir.read("TALLIER.DAT"), status_text("9 5 126", "9 41 7", "0 0 0", "0 0 0",
                                                 "\\MAX\\MAX.LOG", "C:\\FD\\NONE.LOG"));
  // With a status file, a misspelt log name keeps the name and time saved.
  const std::string saved = status_text("9 5 126", "9 41 7", "9 6 126", "10 0 0", "\\MAX\\MAX.LOG",
                                        "C:\\FD\\FD.LOG");
  dir.write("TALLIER.DAT", saved);
  r = run_tallier(dir.path(), {});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(dir.read("TALLIER.DAT"), saved);
}

}  // namespace
}  // namespace e2e

// Counting the downloads of the Maximus user log since the last run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "board.h"

namespace e2e {
namespace {

TEST(user_log, one_download_from_log_to_status_file_and_never_twice) {
  scratch_dir dir;
  const std::string log = dos(
      "\n"
      "+ 05 Oct 09:30:00 MAX1 Sysop logged on\n" +
      dl_line("05 Oct 09:41:07", "C:\\FILES\\EDITOR.ZIP") + "\n" +
      "  05 Oct 09:45:00 MAX1 dl-z C:\\FILES\\LOWER.ZIP\n");
  dir.write("MAX/MAX.LOG", log);

  run_result first = run_tallier(dir.path(), {});
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.err, no_status);
  EXPECT_EQ(after_memory(first.out), p("Reading status file           : TALLIER.DAT\n") +
                                         user_log_report("\\MAX\\MAX.LOG", 1, 0, 0, 1) +
                                         closing(1));
  const std::string saved = status_text("9 5 126", "9 41 7", "0 0 0", "0 0 0");
  EXPECT_EQ(dir.read("TALLIER.DAT"), saved);

  // The next run starts after the saved time.
  run_result second = run_tallier(dir.path(), {});
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(after_memory(second.out), status_read("Mon Oct 05 09:41:07 2026", "(none)") +
                                          user_log_report("\\MAX\\MAX.LOG", 1, 1, 0, 0) +
                                          closing(0));
  EXPECT_EQ(dir.read("TALLIER.DAT"), saved);

  // Only what the board logged since is counted.
  dir.write("MAX/MAX.LOG", log + dos(dl_line("05 Oct 10:00:00", "C:\\FILES\\EDITOR.ZIP") + "\n" +
                                     dl_line("05 Oct 10:00:01", "c:/files/editor.zip") + "\n"));
  run_result third = run_tallier(dir.path(), {});
  EXPECT_EQ(after_memory(third.out), status_read("Mon Oct 05 09:41:07 2026", "(none)") +
                                         user_log_report("\\MAX\\MAX.LOG", 3, 1, 1, 1) +
                                         closing(1));
  EXPECT_EQ(dir.read("TALLIER.DAT"), status_text("9 5 126", "10 0 1", "0 0 0", "0 0 0"));
}

TEST(user_log, an_entry_at_the_gate_is_not_counted_one_a_second_later_is) {
  scratch_dir dir;
  dir.write("TALLIER.DAT", status_text("9 5 126", "9 41 7", "0 0 0", "0 0 0"));
  dir.write("MAX/MAX.LOG", dos(dl_line("05 Oct 09:41:06", "A.ZIP") + "\n" +
                               dl_line("05 Oct 09:41:07", "B.ZIP") + "\n" +
                               dl_line("05 Oct 09:41:08", "C.ZIP") + "\n"));
  run_result r = run_tallier(dir.path(), {});
  EXPECT_EQ(after_memory(r.out), status_read("Mon Oct 05 09:41:07 2026", "(none)") +
                                     user_log_report("\\MAX\\MAX.LOG", 3, 2, 0, 1) + closing(1));
  EXPECT_EQ(dir.read("TALLIER.DAT"), status_text("9 5 126", "9 41 8", "0 0 0", "0 0 0"));
}

TEST(user_log, a_month_after_the_current_one_is_of_the_year_before) {
  struct row {
    const char* why;
    const char* now;
    std::string status;     // the gate
    std::string last_time;  // as the report shows the gate
    std::string log;
    unsigned ignored;
    std::string saved;
  } rows[] = {
      // The last entry lies before the saved time: the saved time goes on to
      // the latest entry counted, never back.
      {"January: December is last year, January this year", "2027-01-10T12:00:00",
       status_text("0 1 127", "0 0 0", "0 0 0", "0 0 0"), "Fri Jan 01 00:00:00 2027",
       dl_line("05 Jan 10:00:00", "NEW.ZIP") + "\n" + dl_line("31 Dec 23:59:59", "OLD.ZIP") + "\n",
       1, status_text("0 5 127", "10 0 0", "0 0 0", "0 0 0")},
      {"December: every month is this year, also days after today", "2026-12-22T12:00:00",
       status_text("11 31 125", "23 59 59", "0 0 0", "0 0 0"), "Wed Dec 31 23:59:59 2025",
       dl_line("05 Jan 10:00:00", "JAN.ZIP") + "\n" + dl_line("30 Dec 10:00:00", "DEC.ZIP") + "\n",
       0, status_text("11 30 126", "10 0 0", "0 0 0", "0 0 0")},
  };
  for (const row& x : rows) {
    scratch_dir dir;
    dir.write("TALLIER.DAT", x.status);
    dir.write("MAX/MAX.LOG", dos(x.log));
    run_result r = run_tallier(dir.path(), {}, {{"TALLIER_NOW", x.now}});
    EXPECT_EQ(after_memory(r.out), status_read(x.last_time, "(none)") +
                                       user_log_report("\\MAX\\MAX.LOG", 2, x.ignored, 0,
                                                       2 - x.ignored) +
                                       closing(2 - x.ignored))
        << x.why;
    EXPECT_EQ(dir.read("TALLIER.DAT"), x.saved) << x.why;
  }
}

TEST(user_log, a_log_that_cannot_be_opened_ends_the_run) {
  scratch_dir dir;
  run_result r = run_tallier(dir.path(), {"-lC:\\LOGS\\NONE.LOG"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, no_status + "* Unable to open: C:\\LOGS\\NONE.LOG!\n  " + dir.at("LOGS/NONE.LOG") +
                       ": No such file or directory\n");
  EXPECT_EQ(after_memory(r.out), p("Reading status file           : TALLIER.DAT\n"));
  EXPECT_FALSE(dir.exists("TALLIER.DAT"));
}

TEST(user_log, nolog_reads_no_log_and_keeps_its_saved_time) {
  scratch_dir dir;
  // The saved time is written back normalised: 31 September is 1 October.
  dir.write("TALLIER.DAT", status_text("8 31 126", "9 41 7", "0 0 0", "0 0 0"));
  run_result r = run_tallier(dir.path(), {"-nolog"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(after_memory(r.out), p("Not reading Maximus log file\n") +
                                     status_read("Thu Oct 01 09:41:07 2026", "(none)") +
                                     closing(0));
  EXPECT_EQ(dir.read("TALLIER.DAT"), status_text("9 1 126", "9 41 7", "0 0 0", "0 0 0"));
}

// Logs as they come from a crashed board or a damaged disk: binary bytes, NUL
// bytes, lines cut at every column, over-long lines, garbage timestamps.
TEST(user_log, damaged_logs_are_read_without_fault) {
  scratch_dir dir;
  const std::string good = dl_line("05 Oct 09:41:07", "C:\\FILES\\EDITOR.ZIP");
  std::string log;
  // Binary bytes, with neither a line end nor a Ctrl-Z among them.
  for (int i = 0; i < 3000; ++i) {
    char c = static_cast<char>((i * 7919) % 256);
    log += c == '\n' || c == 0x1A ? 'x' : c;
  }
  log += "\n";
  // A download line cut after every column: the cuts of 25 characters and
  // more are download lines; those up to 28 have an empty name.
  for (size_t n = 0; n <= good.size(); ++n) log += good.substr(0, n) + "\n";
  // A line of 300 characters is one line: its tail from column 254 on is a
  // download line, and is never read as a line of its own.
  log += std::string(254, 'y') + dl_line("06 Oct 10:00:00", "SECOND.PIECE") + "\n";
  // NUL bytes are ordinary characters of a name.
  log += dl_line("06 Oct 10:00:01", std::string("NUL\0NAME.ZIP", 12)) + "\n";
  // Garbage in the fields: no month, or a negative field, gives no time and
  // is not counted; an unreadable day keeps the day before.
  log += dl_line("06 Okt 10:00:02", "BADMONTH.ZIP") + "\n";
  log += dl_line("06 Oct -1:00:02", "NEGATIVE.ZIP") + "\n";
  log += dl_line("xx Oct 10:00:03", "NODAY.ZIP") + "\n";
  log += dl_line(std::string("06 Oct 1\0:00:04", 15), "NULHOUR.ZIP") + "\n";
  log += dl_line("06 Oct 10:00:05", "LAST.ZIP") + "\n";
  // A last line of garbage time, and one after the Ctrl-Z that ends the text.
  log += dl_line("?? ??? ??:??:??", "GARBAGE.ZIP") + "\n\x1A" + good + "\n";
  dir.write("MAX/MAX.LOG", dos(log));

  run_result r = run_tallier(dir.path(), {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, no_status);
  // Cuts of 25 to 47 characters: 23 download lines of 17 names: "" for the
  // cuts up to "C:\" and "C:\FILES\", then C, F to FILES, E to EDITOR.ZIP.
  const unsigned cuts = 23, cut_names = 17;
  ASSERT_EQ(good.size(), 47u);
  // Counted besides: the NUL name, NODAY, NULHOUR ("1" and a NUL read as
  // hour 1), LAST.ZIP; ignored: the month, negative and garbage.
  const unsigned files = cut_names + 4;
  EXPECT_EQ(after_memory(r.out),
            p("Reading status file           : TALLIER.DAT\n") +
                user_log_report("\\MAX\\MAX.LOG", cuts + 7, 3, cuts - cut_names, files) +
                closing(files));
  // The saved time is that of the last line whose time converts.
  EXPECT_EQ(dir.read("TALLIER.DAT"), status_text("9 6 126", "10 0 5", "0 0 0", "0 0 0"));
}

// DLLOG: one line per counted download and F'req, appended by a run that
// keeps its counts, never by a test or -noupdate run.
TEST(user_log, download_log_gets_each_counted_entry_once) {
  const std::string config = dos("DLLOG C:\\MAX\\TALLIER.LOG\nMAILERTYPE BINKLEY\n");
  const std::string log = dos(dl_line("05 Oct 09:00:00", "C:\\FILES\\OLD.ZIP") + "\n" +
                              dl_line("05 Oct 09:41:07", "C:\\FILES\\EDITOR.ZIP") + "\n" +
                              dl_line("05 Oct 09:42:00", "c:/files/editor.zip") + "\n");
  const std::string mailer_log = dos("+ 05 Oct 10:00:00 BINK Sent file C:\\FILES\\NODELIST.Z51\n");
  const std::string status = status_text("9 5 126", "9 0 0", "9 5 126", "9 0 0");
  const auto board = [&](const scratch_dir& dir) {
    dir.write("TALLIER.CFG", config);
    dir.write("MAX/MAX.LOG", log);
    dir.write("BINKLEY/BINKLEY.LOG", mailer_log);
    dir.write("TALLIER.DAT", status);
  };
  for (const char* mode : {"-t", "-noupdate"}) {
    scratch_dir dir;
    board(dir);
    run_result r = run_tallier(dir.path(), {mode});
    EXPECT_EQ(r.exit_code, 0) << mode;
    EXPECT_FALSE(dir.exists("MAX/TALLIER.LOG")) << mode;
    EXPECT_FALSE(contains(r.out, "download log")) << mode;
  }

  scratch_dir dir;
  board(dir);
  run_result r = run_tallier(dir.path(), {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(contains(r.out, p("Writing status file   : TALLIER.DAT\n") +
                                  p("Writing download log  : C:\\MAX\\TALLIER.LOG\n") +
                                  p("End of processing.\n")));
  const std::string first = dos(
      "2026-10-05 09:41:07  EDITOR.ZIP    \\MAX\\MAX.LOG\n"
      "2026-10-05 09:42:00  EDITOR.ZIP    \\MAX\\MAX.LOG\n"
      "2026-10-05 10:00:00  NODELIST.Z51  \\BINKLEY\\BINKLEY.LOG\n");
  EXPECT_EQ(dir.read("MAX/TALLIER.LOG"), first);

  // Nothing new: nothing appended.
  run_result again = run_tallier(dir.path(), {});
  EXPECT_FALSE(contains(again.out, "download log"));
  EXPECT_EQ(dir.read("MAX/TALLIER.LOG"), first);

  // What the board logged since is appended after the lines there.
  dir.write("MAX/MAX.LOG", log + dos(dl_line("06 Oct 08:00:00", "C:\\FILES\\GAMES12.ZIP") + "\n"));
  run_tallier(dir.path(), {"-nomailer"});
  EXPECT_EQ(dir.read("MAX/TALLIER.LOG"), first + dos("2026-10-06 08:00:00  GAMES12.ZIP   \\MAX\\MAX.LOG\n"));
}

// A download log that cannot be written is named and the run ends with 2;
// one that is no regular file (a FIFO) is refused, never waited on. A link
// to a log is followed; a dangling one is never created through.
TEST(user_log, download_log_that_cannot_be_written) {
  const struct {
    const char* what;
    std::string path;
    std::string error;
    std::string host;    // the file named in the line that explains the error
    std::string reason;  // and the reason it gives
  } cases[] = {
      {"a missing directory", "C:\\NODIR\\TALLIER.LOG",
       "* Unable to write: C:\\NODIR\\TALLIER.LOG: No such file or directory\n", "NODIR/TALLIER.LOG",
       "No such file or directory"},
      {"a dangling link", "C:\\DANGLING.LOG", "* Unable to write: C:\\DANGLING.LOG: File exists\n",
       "DANGLING.LOG", "File exists"},
      {"a FIFO", "C:\\FIFO.LOG", "* Unable to write: C:\\FIFO.LOG: Not a regular file\n", "FIFO.LOG",
       "Not a regular file"},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    ASSERT_EQ(::symlink("VICTIM.LOG", dir.at("DANGLING.LOG").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.at("FIFO.LOG").c_str(), 0600), 0);
    dir.write("TALLIER.CFG", dos("DLLOG " + c.path + "\n"));
    dir.write("MAX/MAX.LOG", dos(dl_line("05 Oct 09:41:07", "C:\\FILES\\EDITOR.ZIP") + "\n"));
    run_result r = run_tallier(dir.path(), {});
    EXPECT_EQ(r.exit_code, 2) << c.what;
    const std::string explained = "  " + dir.at(c.host) + ": " + c.reason + "\n";
    EXPECT_EQ(r.err, no_status + c.error + explained) << c.what;
    EXPECT_TRUE(contains(r.out, p("End of processing.\n"))) << c.what;
    EXPECT_EQ(dir.read("TALLIER.DAT"), status_text("9 5 126", "9 41 7", "0 0 0", "0 0 0")) << c.what;
    EXPECT_FALSE(dir.exists("VICTIM.LOG")) << c.what;
  }
  scratch_dir dir;
  // A last line cut (by a disk that was full) stays cut; the new one is whole.
  dir.write("LOGS/TALLIER.LOG", "OLDER LINE\r\nCUT LI");
  ASSERT_EQ(::symlink("LOGS/TALLIER.LOG", dir.at("LINKED.LOG").c_str()), 0);
  dir.write("TALLIER.CFG", dos("DLLOG LINKED.LOG\n"));
  dir.write("MAX/MAX.LOG", dos(dl_line("05 Oct 09:41:07", "C:\\FILES\\EDITOR.ZIP") + "\n"));
  EXPECT_EQ(run_tallier(dir.path(), {}).exit_code, 0);
  EXPECT_EQ(dir.read("LOGS/TALLIER.LOG"),
            "OLDER LINE\r\nCUT LI\r\n2026-10-05 09:41:07  EDITOR.ZIP    \\MAX\\MAX.LOG\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.at("LINKED.LOG")));
}

TEST(user_log, no_download_log_without_the_keyword) {
  scratch_dir dir;
  dir.write("MAX/MAX.LOG", dos(dl_line("05 Oct 09:41:07", "C:\\FILES\\EDITOR.ZIP") + "\n"));
  run_result r = run_tallier(dir.path(), {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"MAX", "TALLIER.DAT", "TALLIER.LCK", "TOPLIST.TXT"}));
  EXPECT_EQ(dir.list("MAX"), std::vector<std::string>{"MAX.LOG"});
}

}  // namespace
}  // namespace e2e

// The boards of the end-to-end tests and what their runs print: the board
// of the listing and top list tests, the one-area board of whole runs, the
// log lines and status files of the download collection, and the console
// lines of its report.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "area_dat.h"
#include "harness.h"

namespace e2e {

// A board in a scratch directory for the listing and top list tests: its
// configuration turns the status-file date checks off, and every run skips
// the user log, so that only listings and the top list are in play.
class board {
 public:
  board() { config(""); }

  // The configuration file: NOLASTDATE and the given lines.
  void config(const std::string& lines) const { dir.write("TALLIER.CFG", dos("NOLASTDATE\n" + lines)); }

  run_result run(std::vector<std::string> args, const std::map<std::string, std::string>& env = {}) const {
    args.reserve(args.size() + 1);  // GCC 12 -O3 sees a false -Warray-bounds in growing it
    args.push_back("-nolog");
    return run_tallier(dir.path(), args, env);
  }

  scratch_dir dir;
};

// True when `part` stands in `text` as it is.
inline testing::AssertionResult contains(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "missing:\n" << part << "\nin:\n" << text;
}

// A board of whole runs in `dir`: one file area, Utilities, whose listing
// C:\FILES\FILES.BBS holds `listing`, and the user log `log`.
inline void write_one_area_board(const scratch_dir& dir, const std::string& log,
                                 const std::string& listing) {
  dir.write("MAX/AREA.DAT", area_dat({{"Utilities", "C:\\FILES\\", ""}}));
  dir.write("MAX/MAX.LOG", dos(log));
  dir.write("FILES/FILES.BBS", dos(listing));
}

// The error lines of a first run, which finds no status file TALLIER.DAT.
inline const std::string no_status =
    "* Unable to open: TALLIER.DAT for input!\n"
    "  TALLIER.DAT: No such file or directory; a first run counts every download in the logs\n";

// A progress line.
inline std::string p(const std::string& text) { return mark + " " + text; }

// The console report after the "Available memory" line, whose figure varies
// from machine to machine.
inline std::string after_memory(const std::string& out) {
  size_t at = out.find("Available memory");
  if (at == std::string::npos) return "<no memory line> " + out;
  return out.substr(out.find('\n', at) + 1);
}

// A download line of the Maximus user log: the timestamp at columns 2-16,
// "DL" at 23-24 and the path from column 28.
inline std::string dl_line(const std::string& stamp, const std::string& path) {
  return "= " + stamp + " MAX1 DL-Z " + path;
}

// The status file as the program writes it.
inline std::string status_text(const std::string& log_date, const std::string& log_time,
                               const std::string& freq_date, const std::string& freq_time,
                               const std::string& logname = "\\MAX\\MAX.LOG",
                               const std::string& mailername = "\\BINKLEY\\BINKLEY.LOG") {
  return dos(logname + "\n" + log_date + " \n" + log_time + " \n" + mailername + "\n" + freq_date +
             " \n" + freq_time + " \n\n");
}

// The lines of reading the status file TALLIER.DAT, with the two saved times.
inline std::string status_read(const std::string& last_download, const std::string& last_freq) {
  return p("Reading status file           : TALLIER.DAT\n") +
         p("Last Download                 : " + last_download + "\n") +
         p("Last F'req.                   : " + last_freq + "\n");
}

inline std::string number_line(const char* label, unsigned n) {
  char text[32];
  std::snprintf(text, sizeof text, "%5u\n", n);
  return p(std::string(label) + text);
}

// The report of the user log pass; `during` is what the pass prints between
// its first line and its counts.
inline std::string user_log_report(const std::string& log, unsigned total, unsigned ignored,
                                   unsigned duplicates, unsigned files,
                                   const std::string& during = "") {
  return p("Processing                    : " + log + "\n") + during +
         number_line("Number of downloads in logfile: ", total) +
         number_line("Downloads counted or ignored  : ", ignored) +
         number_line("Number of duplicate downloads : ", duplicates) +
         number_line("New downloads in log file     : ", files);
}

// The report of the mailer log pass, after its two opening lines.
inline std::string mailer_report(unsigned total, unsigned ignored, unsigned duplicates,
                                 unsigned files) {
  return number_line("Number of F'reqs in logfile   : ", total) +
         number_line("F'reqs counted or ignored     : ", ignored) +
         number_line("Number of duplicate F'reqs    : ", duplicates) +
         number_line("Grand total files counted     : ", files);
}

inline const std::string table_full =
    "* Warning!  Download file maximum hit; further files in log ignored!\n";

inline std::string mailer_opening(const std::string& mailer, const std::string& log) {
  return p("Mailer                        : " + mailer + "\n") +
         p("Processing                    : " + log + "\n");
}

// The last lines of a run that names no listing and writes TOPLIST.TXT and TALLIER.DAT.
inline std::string closing(unsigned files) {
  return p("File counts updated   : 0/" + std::to_string(files) + ".\n") +
         p("Writing topfiles list : TOPLIST.TXT\n") + p("Writing status file   : TALLIER.DAT\n") +
         p("End of processing.\n");
}

}  // namespace e2e

// Logs, status files and console lines of the download collection, for the
// end-to-end tests.
#pragma once

#include <cstdio>
#include <string>

#include "harness.h"

namespace e2e {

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

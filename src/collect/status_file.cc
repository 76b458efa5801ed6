#include "collect/status_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "collect/status_tokens.h"
#include "platform/dos_path.h"
#include "platform/dos_text.h"
#include "platform/file_links.h"

namespace tallier {
namespace {

// The file as read: each log's name, its month, day and year, and its hours,
// minutes and seconds.
struct status_text {
  std::string user_log;
  tm_record user_log_time;
  std::string mailer_log;
  tm_record mailer_time;
};

void read_record(status_tokens& tokens, tm_record& saved) {
  tokens.numbers(saved.tm_mon, saved.tm_mday, saved.tm_year);
  tokens.numbers(saved.tm_hour, saved.tm_min, saved.tm_sec);
}

// The error of a read that failed: then nothing of the file is used.
io_status read_status_text(sequential_file& file, status_text& saved) {
  dos_text_reader reader(file);
  status_tokens tokens(reader);
  // One work area for both names: a second name that cannot be read leaves
  // the first one in it.
  std::string temp;
  tokens.name(temp, path_width);
  read_record(tokens, saved.user_log_time);
  saved.user_log = temp;
  tokens.name(temp, path_width);
  read_record(tokens, saved.mailer_time);
  saved.mailer_log = temp;
  return reader.status();
}

// The gate of one log: the calendar time of its saved record, or -1 when the
// saved name is not the configured one.
calendar_time gate_of(console& con, const std::string& name, const std::string& configured,
                      tm_record& saved, const char* changed_message) {
  // A token too long for any configured name is a changed name.
  if (name.size() > path_width || !same_dos_path(name, configured)) {
    con.out("%s", changed_message);
    saved.tm_year = 0;
  }
  return make_calendar_time(saved);
}

// The saved time as the report shows it.
std::string gate_text(calendar_time gate) { return gate == no_time ? "(none)" : time_text(gate); }

void append_saved_time(std::string& text, const tm_record& saved) {
  char line[64];
  std::snprintf(line, sizeof line, "%d %d %d \n%d %d %d \n", saved.tm_mon, saved.tm_mday,
                saved.tm_year, saved.tm_hour, saved.tm_min, saved.tm_sec);
  text += line;
}

}  // namespace

saved_times read_status_file(env& e, console& con, const settings& s) {
  saved_times times;
  times.mailer_name = s.mailer_log;
  if (s.ignore_saved_times) {
    con.progress("Ignoring Tallier status file, no log date checks are being done!\n");
    return times;
  }
  con.progress("Reading status file           : %s\n", s.status_file.c_str());
  std::unique_ptr<sequential_file> file;
  // Fields that cannot be read keep the values they hold.
  status_text saved{{}, times.user_log.last, {}, times.mailer.last};
  const std::string host = host_path(e, s.status_file);
  // Read through the links that writing it would follow, and no other.
  std::string target;
  io_status opened = follow_links(e, host, &target);
  if (opened.ok()) opened = e.open_sequential(target, &file);
  const io_status read = opened.ok() ? read_status_text(*file, saved) : opened;
  if (!read.ok()) {
    con.err("* Unable to open: %s for input!\n", s.status_file.c_str());
    times.missing = opened.error == ENOENT;
    times.failed = !times.missing;
    explain_file_error(con, e, s.status_file, host, read,
                       times.missing ? "; a first run counts every download in the logs" : "");
    return times;
  }
  times.read = true;
  times.user_log.last = saved.user_log_time;
  times.mailer.last = saved.mailer_time;
  times.mailer_name = saved.mailer_log;
  times.mailer_saved = saved.mailer_time;
  times.user_log.gate = gate_of(con, saved.user_log, s.user_log, times.user_log.last,
                                "* Max Log filename changed; last date is invalid & ignored!\n");
  con.progress("Last Download                 : %s\n", gate_text(times.user_log.gate).c_str());
  times.mailer.gate = gate_of(con, saved.mailer_log, s.mailer_log, times.mailer.last,
                              "* Mailer Log filename changed; last date is invalid & ignored!\n");
  con.progress("Last F'req.                   : %s\n", gate_text(times.mailer.gate).c_str());
  return times;
}

bool status_file_elsewhere(const saved_times& times, bool listings_counted_before) {
  return times.missing && listings_counted_before;
}

void report_status_file_elsewhere(env& e, console& con, const settings& s, const char* lead) {
  // The whole host path: the usual cause is a run from another directory.
  const std::string looked_for = absolute_host_path(e, host_path(e, s.status_file));
  con.err("%s: the listings hold counts of earlier runs, so the status file is "
          "elsewhere (another working directory, or STATUSFILE names it)\n", lead);
  con.err("  Looked for: %s\n", looked_for.c_str());
  con.err("  To count every download in the logs anyway, create it empty: touch '%s'\n",
          looked_for.c_str());
}

std::string status_file_text(const std::string& user_log, const std::string& mailer_log,
                             const saved_times& times) {
  std::string text = user_log + "\n";
  append_saved_time(text, times.user_log.last);
  text += mailer_log + "\n";
  append_saved_time(text, times.mailer.last);
  text += "\n";
  return text;
}

}  // namespace tallier

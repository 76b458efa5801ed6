#include "collect/status_file.h"

#include <cstdio>
#include <memory>
#include <string>

#include "collect/status_tokens.h"
#include "platform/dos_path.h"
#include "platform/dos_text.h"

namespace tallier {
namespace {

// One log's half of the file: its name, then month, day and year, then
// hours, minutes and seconds. Gives the gate: the calendar time of the saved
// record, or -1 when the name is not the configured one.
calendar_time read_saved_time(console& con, status_tokens& tokens, std::string& temp,
                              const std::string& configured, tm_record& saved,
                              const char* changed_message) {
  tokens.name(temp, path_width);
  tokens.numbers(saved.tm_mon, saved.tm_mday, saved.tm_year);
  tokens.numbers(saved.tm_hour, saved.tm_min, saved.tm_sec);
  // A token too long for any configured name is a changed name.
  if (temp.size() > path_width || !equal_nocase(temp, configured)) {
    con.out("%s", changed_message);
    saved.tm_year = 0;
  }
  return make_calendar_time(saved);
}

// The saved time as the report shows it.
std::string gate_text(calendar_time gate) { return gate == no_time ? "(none)" : time_text(gate); }

void read_gates(console& con, const configstruct& cfg, status_tokens& tokens, collect_state& st) {
  // The work area starts out empty; a second name that cannot be read
  // leaves the first one in it.
  std::string temp;
  st.dltime = read_saved_time(con, tokens, temp, cfg.logfilename, st.lastlogdate,
                              "* Max Log filename changed; last date is invalid & ignored!\n");
  con.progress("Last Download                 : %s\n", gate_text(st.dltime).c_str());
  st.freqtime =
      read_saved_time(con, tokens, temp, cfg.mailerlogfilename, st.lastfreqdate,
                      "* Mailer Log filename changed; last date is invalid & ignored!\n");
  con.progress("Last F'req.                   : %s\n", gate_text(st.freqtime).c_str());
}

void append_saved_time(std::string& text, const tm_record& saved) {
  char line[64];
  std::snprintf(line, sizeof line, "%d %d %d \n%d %d %d \n", saved.tm_mon, saved.tm_mday,
                saved.tm_year, saved.tm_hour, saved.tm_min, saved.tm_sec);
  text += line;
}

}  // namespace

void read_statusfile(env& e, console& con, settings& s, collect_state& st) {
  const configstruct& cfg = s.cfg;
  if (s.nolastdate) {
    con.progress("Ignoring Tallier status file, no log date checks are being done!\n");
    return;
  }
  con.progress("Reading status file           : %s\n", cfg.statusfile.c_str());
  std::unique_ptr<sequential_file> file;
  if (e.open_sequential(host_path(e, cfg.statusfile), &file).ok()) {
    dos_text_reader reader(*file);
    status_tokens tokens(reader);
    if (tokens.readable()) {
      read_gates(con, cfg, tokens, st);
      return;
    }
  }
  con.err("* Unable to open: %s for input!\n", cfg.statusfile.c_str());
  s.nolastdate = true;
}

void write_statusfile(env& e, console& con, const configstruct& cfg, const collect_state& st) {
  if (cfg.noupdate) return;
  con.progress("Writing status file   : %s\n", cfg.statusfile.c_str());
  std::string text = cfg.logfilename + "\n";
  append_saved_time(text, st.lastlogdate);
  text += cfg.mailerlogfilename + "\n";
  append_saved_time(text, st.lastfreqdate);
  text += "\n";
  if (!replace_text_file(e, host_path(e, cfg.statusfile), text).ok()) {
    con.err("* Unable to open: %s for output!\n", cfg.statusfile.c_str());
  }
}

}  // namespace tallier

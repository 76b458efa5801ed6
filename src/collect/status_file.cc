#include "collect/status_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "collect/status_tokens.h"
#include "platform/dos_path.h"
#include "platform/dos_text.h"

namespace tallier {
namespace {

// The file as read: each log's name, its month, day and year, and its hours,
// minutes and seconds.
struct saved_times {
  std::string logname;
  tm_record lastlogdate;
  std::string mailername;
  tm_record lastfreqdate;
};

void read_record(status_tokens& tokens, tm_record& saved) {
  tokens.numbers(saved.tm_mon, saved.tm_mday, saved.tm_year);
  tokens.numbers(saved.tm_hour, saved.tm_min, saved.tm_sec);
}

// False on a read error: then nothing of the file is used.
bool read_saved_times(sequential_file& file, saved_times& saved) {
  dos_text_reader reader(file);
  status_tokens tokens(reader);
  // One work area for both names: a second name that cannot be read leaves
  // the first one in it.
  std::string temp;
  tokens.name(temp, path_width);
  read_record(tokens, saved.lastlogdate);
  saved.logname = temp;
  tokens.name(temp, path_width);
  read_record(tokens, saved.lastfreqdate);
  saved.mailername = temp;
  return reader.status().ok();
}

// The gate of one log: the calendar time of its saved record, or -1 when the
// saved name is not the configured one.
calendar_time gate_of(console& con, const std::string& name, const std::string& configured,
                      tm_record& saved, const char* changed_message) {
  // A token too long for any configured name is a changed name.
  if (name.size() > path_width || !equal_nocase(name, configured)) {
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

status_read read_statusfile(env& e, console& con, settings& s, collect_state& st) {
  const configstruct& cfg = s.cfg;
  st.saved_mailername = cfg.mailerlogfilename;
  st.saved_freqdate = st.lastfreqdate;
  if (s.nolastdate) {
    con.progress("Ignoring Tallier status file, no log date checks are being done!\n");
    return status_read::not_read;
  }
  con.progress("Reading status file           : %s\n", cfg.statusfile.c_str());
  std::unique_ptr<sequential_file> file;
  // Fields that cannot be read keep the values they hold.
  saved_times saved{{}, st.lastlogdate, {}, st.lastfreqdate};
  const io_status opened = e.open_sequential(host_path(e, cfg.statusfile), &file);
  if (!opened.ok() || !read_saved_times(*file, saved)) {
    con.err("* Unable to open: %s for input!\n", cfg.statusfile.c_str());
    explain_unopened(con, e, cfg.statusfile, opened);
    s.nolastdate = true;
    return opened.error == ENOENT ? status_read::missing : status_read::failed;
  }
  st.lastlogdate = saved.lastlogdate;
  st.lastfreqdate = saved.lastfreqdate;
  st.saved_mailername = saved.mailername;
  st.saved_freqdate = saved.lastfreqdate;
  st.dltime = gate_of(con, saved.logname, cfg.logfilename, st.lastlogdate,
                      "* Max Log filename changed; last date is invalid & ignored!\n");
  con.progress("Last Download                 : %s\n", gate_text(st.dltime).c_str());
  st.freqtime = gate_of(con, saved.mailername, cfg.mailerlogfilename, st.lastfreqdate,
                        "* Mailer Log filename changed; last date is invalid & ignored!\n");
  con.progress("Last F'req.                   : %s\n", gate_text(st.freqtime).c_str());
  return status_read::read;
}

std::string status_text(const std::string& logname, const std::string& mailername,
                        const collect_state& st) {
  std::string text = logname + "\n";
  append_saved_time(text, st.lastlogdate);
  text += mailername + "\n";
  append_saved_time(text, st.lastfreqdate);
  text += "\n";
  return text;
}

}  // namespace tallier

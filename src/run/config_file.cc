#include "run/config_file.h"

#include <memory>
#include <string>

#include "platform/dos_path.h"
#include "platform/dos_text.h"
#include "platform/letter_case.h"
#include "core/decimal.h"

namespace tallier {
namespace {

// A configuration line holds at most 511 characters before its newline.
constexpr size_t config_piece = 511;
constexpr size_t keyword_width = 79;
constexpr size_t mailer_value_width = 99;

// The white space of keyword lines: blank, tab, newline, carriage return.
constexpr bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string upper_copy(std::string_view text) {
  std::string out(text);
  upper(out);
  return out;
}

// A number keyword: a value that cannot be read keeps the setting, and the
// range check is made on whatever the setting then holds.
template <typename T>
void number_setting(std::string_view value, T& field, int64_t low, int64_t high, T fallback) {
  int64_t n = field;
  scan_decimal(value, &n);
  field = (n < low || n > high) ? fallback : static_cast<T>(n);
}

void mailer_setting(console& con, std::string_view value, configstruct& cfg) {
  std::string name = upper_copy(value.substr(0, mailer_value_width));
  if (name == "FD") {
    cfg.mailertype = 1;
  } else if (name == "BINKLEY") {
    cfg.mailertype = 2;
  } else if (name == "DBRIDGE" || name == "D'BRIDGE") {
    cfg.mailertype = 3;
  } else if (name == "NONE") {
    cfg.mailertype = 0;
  } else {
    con.out("* Invalid \"MailerType\" directive in CFG: %s\n", name.c_str());
    cfg.mailertype = 0;
  }
}

void apply_keyword(console& con, std::string_view keyword, std::string_view line, settings& s) {
  configstruct& cfg = s.cfg;
  std::string_view value = Get_Arg(line);
  if (keyword == "LOGFILE") {
    cfg.logfilename = fit(value);
  } else if (keyword == "TOPOUTPUT") {
    cfg.topoutput = fit(value);
  } else if (keyword == "AREAFILE") {
    cfg.areadat = fit(value);
    cfg.parsearea = true;
  } else if (keyword == "IGNOREAREA") {
    add_area_entry(s.ignore.toparea, value);
  } else if (keyword == "EXCLUDEAREA") {
    add_area_entry(s.ignore.filearea, value);
  } else if (keyword == "INCLUDEAREA") {
    add_area_entry(s.ignore.updatearea, value);
  } else if (keyword == "MAILERFILE") {
    cfg.mailerlogfilename = fit(value);
  } else if (keyword == "MAILERTYPE") {
    mailer_setting(con, value, cfg);
  } else if (keyword == "STATUSFILE") {
    cfg.statusfile = fit(value);
  } else if (keyword == "MAXDLFILES") {
    number_setting<uint16_t>(value, cfg.maxfiles, 1, 10000, 500);
  } else if (keyword == "NODATES") {
    cfg.skipfiledates = false;
  } else if (keyword == "IGNOREEMBEDDEDCOMMANDS") {
    cfg.maxdirectives = false;
  } else if (keyword == "NOUPDATE") {
    cfg.noupdate = true;
  } else if (keyword == "IGNOREMAILERFILES") {
    cfg.ignoremailerfiles = true;
  } else if (keyword == "NOBAKFILES") {
    cfg.nobak = true;
  } else if (keyword == "TOPDONTSHOWAREA") {
    cfg.topshowarea = false;
  } else if (keyword == "TOPDONTSHOWDES") {
    cfg.topshowdes = false;
  } else if (keyword == "TESTMODE") {
    cfg.nochange = true;
  } else if (keyword == "NOLASTDATE") {
    s.nolastdate = true;
  } else if (keyword == "TOPFILES") {
    number_setting<uint16_t>(value, cfg.maxtopfiles, 1, 5000, 10);
  } else if (keyword == "TOPTITLE") {
    cfg.toptitle = fit(value);
  } else if (keyword == "SEARCHOPEN") {
    cfg.searchopen = fit(value, search_width);
  } else if (keyword == "SEARCHCLOSE") {
    cfg.searchclose = fit(value, search_width);
  } else if (keyword == "OPENBRACKET") {
    cfg.openbracket = fit(value, 1);
  } else if (keyword == "CLOSEBRACKET") {
    cfg.closebracket = value.empty() ? std::string() : std::string(1, value[0]) + ' ';
  } else if (keyword == "INSERTCOLUMN") {
    number_setting<uint16_t>(value, cfg.insert_override, 1, 75, 0);
  } else if (keyword == "COUNTDIGITS") {
    number_setting<uint8_t>(value, cfg.countdigits, 1, 5, 1);
  } else if (keyword == "LEADINGZEROS") {
    cfg.leadingzeros = true;
  }
}

std::string count_format(const configstruct& cfg) {
  std::string format = cfg.leadingzeros ? "%0" : "%";
  if (cfg.countdigits >= 2) format += std::to_string(cfg.countdigits);
  return format + "d";
}

}  // namespace

std::string_view Get_Arg(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && !is_ws(line[i])) ++i;
  while (i < line.size() && is_ws(line[i])) ++i;
  return line.substr(i);
}

bool read_config(env& e, console& con, std::string_view configfile, settings& s) {
  std::unique_ptr<sequential_file> file;
  const std::string name(configfile);
  const io_status opened = e.open_sequential(host_path(e, configfile), &file);
  if (!opened.ok()) {
    con.out("* Config file not found: %s\n", name.c_str());
    explain_unopened(con, e, configfile, opened);
    if (s.cfg.useconfig) {
      con.out("* Error opening Config File: '%s'!  Terminating.\n", name.c_str());
      return false;
    }
    return true;
  }
  con.progress("Reading Config File           : %s\n", name.c_str());
  con.flush();

  dos_text_reader reader(*file);
  std::string_view piece;
  while (reader.read_piece(config_piece, &piece)) {
    // A piece without a newline is the start of an over-long line or a last
    // line without an end: it is dropped, with the rest of its line.
    if (piece.empty() || piece.back() != '\n') {
      reader.skip_line();
      continue;
    }
    std::string_view line = piece.substr(0, piece.size() - 1);
    size_t start = 0;
    while (start < line.size() && is_ws(line[start])) ++start;
    line.remove_prefix(start);
    if (line.empty() || line[0] == ';') continue;
    size_t end = 0;
    while (end < line.size() && !is_ws(line[end])) ++end;
    std::string keyword = upper_copy(line.substr(0, std::min(end, keyword_width)));
    apply_keyword(con, keyword, line, s);
  }
  // A read error ends the file early; the keywords read so far hold.
  if (!reader.status().ok()) {
    con.err_system("* Unable to read: " + name, reader.status());
    s.config_failed = true;
  }
  s.cfg.dlformat = count_format(s.cfg);
  return true;
}

}  // namespace tallier

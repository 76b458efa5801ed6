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

void mailer_setting(console& con, std::string_view value, settings& s) {
  std::string name = upper_copy(value.substr(0, mailer_value_width));
  if (name == "FD") {
    s.mailer = 1;
  } else if (name == "BINKLEY") {
    s.mailer = 2;
  } else if (name == "DBRIDGE" || name == "D'BRIDGE") {
    s.mailer = 3;
  } else if (name == "NONE") {
    s.mailer = 0;
  } else {
    con.out("* Invalid \"MailerType\" directive in CFG: %s\n", name.c_str());
    s.mailer = 0;
  }
}

void apply_keyword(console& con, std::string_view keyword, std::string_view line, settings& s) {
  std::string_view value = keyword_value(line);
  if (keyword == "LOGFILE") {
    s.user_log = fit(value);
  } else if (keyword == "TOPOUTPUT") {
    s.top_report = fit(value);
  } else if (keyword == "AREAFILE") {
    s.area_file = fit(value);
    s.walk_area_file = true;
  } else if (keyword == "IGNOREAREA") {
    add_area_entry(s.top_ignored, value);
  } else if (keyword == "EXCLUDEAREA") {
    add_area_entry(s.excluded, value);
  } else if (keyword == "INCLUDEAREA") {
    add_area_entry(s.included, value);
  } else if (keyword == "MAILERFILE") {
    s.mailer_log = fit(value);
  } else if (keyword == "MAILERTYPE") {
    mailer_setting(con, value, s);
  } else if (keyword == "STATUSFILE") {
    s.status_file = fit(value);
  } else if (keyword == "MAXDLFILES") {
    number_setting<uint16_t>(value, s.max_downloads, 1, 10000, 500);
  } else if (keyword == "NODATES") {
    s.skip_file_dates = false;
  } else if (keyword == "IGNOREEMBEDDEDCOMMANDS") {
    s.honour_directives = false;
  } else if (keyword == "NOUPDATE") {
    s.no_update = true;
  } else if (keyword == "IGNOREMAILERFILES") {
    s.skip_mailer_files = true;
  } else if (keyword == "NOBAKFILES") {
    s.delete_backups = true;
  } else if (keyword == "TOPDONTSHOWAREA") {
    s.top_shows_area = false;
  } else if (keyword == "TOPDONTSHOWDES") {
    s.top_shows_description = false;
  } else if (keyword == "TESTMODE") {
    s.test_mode = true;
  } else if (keyword == "NOLASTDATE") {
    s.ignore_saved_times = true;
  } else if (keyword == "TOPFILES") {
    number_setting<uint16_t>(value, s.top_size, 1, 5000, 10);
  } else if (keyword == "TOPTITLE") {
    s.top_title = fit(value);
  } else if (keyword == "SEARCHOPEN") {
    s.search_open = fit(value, search_width);
  } else if (keyword == "SEARCHCLOSE") {
    s.search_close = fit(value, search_width);
  } else if (keyword == "OPENBRACKET") {
    s.open_bracket = fit(value, 1);
  } else if (keyword == "CLOSEBRACKET") {
    s.close_bracket = value.empty() ? std::string() : std::string(1, value[0]) + ' ';
  } else if (keyword == "INSERTCOLUMN") {
    number_setting<uint16_t>(value, s.insert_column, 1, 75, 0);
  } else if (keyword == "COUNTDIGITS") {
    number_setting<uint8_t>(value, s.count_digits, 1, 5, 1);
  } else if (keyword == "LEADINGZEROS") {
    s.leading_zeros = true;
  }
}

std::string count_format(const settings& s) {
  std::string format = s.leading_zeros ? "%0" : "%";
  if (s.count_digits >= 2) format += std::to_string(s.count_digits);
  return format + "d";
}

}  // namespace

std::string_view keyword_value(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && !is_ws(line[i])) ++i;
  while (i < line.size() && is_ws(line[i])) ++i;
  return line.substr(i);
}

bool read_config(env& e, console& con, std::string_view config_file, settings& s) {
  std::unique_ptr<sequential_file> file;
  const std::string name(config_file);
  if (!e.open_sequential(host_path(e, config_file), &file).ok()) {
    con.out("* Config file not found: %s\n", name.c_str());
    if (s.config_named) {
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
    // line without an end: it is dropped.
    if (piece.empty() || piece.back() != '\n') continue;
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
  if (!reader.status().ok()) con.err_system("* Unable to read: " + name, reader.status());
  s.dlformat = count_format(s);
  return true;
}

}  // namespace tallier

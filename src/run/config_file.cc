#include "run/config_file.h"

#include <cerrno>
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

// Where a keyword's value stands, for the lines that name it, and whether
// it was a word the run does not know.
struct keyword_line {
  console& con;
  const std::string& file;
  unsigned number;
  bool unknown_word = false;
};

// A number keyword: a value that cannot be read keeps the setting, and the
// range check is made on whatever the setting then holds.
template <typename T>
void number_setting(std::string_view value, T& field, int64_t low, int64_t high, T fallback) {
  int64_t n = field;
  scan_decimal(value, &n);
  field = (n < low || n > high) ? fallback : static_cast<T>(n);
}

void mailer_setting(keyword_line& line, std::string_view value, settings& s) {
  std::string name = upper_copy(value.substr(0, mailer_value_width));
  if (name == "FD") {
    s.mailer = mailer_type::frontdoor;
  } else if (name == "BINKLEY") {
    s.mailer = mailer_type::binkley;
  } else if (name == "DBRIDGE" || name == "D'BRIDGE") {
    s.mailer = mailer_type::dbridge;
  } else if (name == "NONE") {
    s.mailer = mailer_type::none;
  } else {
    // A misspelt mailer would quietly leave its log unread: it is a word
    // the run does not know, and stops the run as an unknown keyword does.
    // The value is quoted, so that a blank after it shows.
    line.con.err("* Unknown MAILERTYPE value in %s, line %u: '%.*s' (known: FD, BINKLEY, DBRIDGE, "
                 "D'BRIDGE, NONE)\n",
                 line.file.c_str(), line.number, static_cast<int>(value.size()), value.data());
    line.unknown_word = true;
    s.mailer = mailer_type::none;
  }
}

// The days of the web page's chart, read as the other numbers are; out of
// range the default is taken, and the sysop is told, since the page would
// quietly show another span than the one asked for.
void html_days_setting(keyword_line& line, std::string_view value, settings& s) {
  int64_t n = s.top_html_days;
  scan_decimal(value, &n);
  if (n < 1 || n > 366) {
    line.con.err("* TOPHTMLDAYS %.*s is out of range (1 to 366): the page shows %u days\n",
                 static_cast<int>(value.size()), value.data(), unsigned{default_top_html_days});
    n = default_top_html_days;
  }
  s.top_html_days = static_cast<uint16_t>(n);
}

// A keyword, upper-cased, and what its line does with its value.
struct keyword {
  std::string_view text;
  void (*apply)(keyword_line& line, std::string_view value, settings& s);
};

constexpr keyword keywords[] = {
    {"LOGFILE", [](keyword_line&, std::string_view v, settings& s) { s.user_log = path_value(v); }},
    {"TOPOUTPUT", [](keyword_line&, std::string_view v, settings& s) { s.top_report = path_value(v); }},
    {"AREAFILE",
     [](keyword_line&, std::string_view v, settings& s) {
       s.area_file = path_value(v);
       s.walk_area_file = true;
     }},
    {"IGNOREAREA", [](keyword_line&, std::string_view v, settings& s) { add_area_entry(s.top_ignored, v); }},
    {"EXCLUDEAREA", [](keyword_line&, std::string_view v, settings& s) { add_area_entry(s.excluded, v); }},
    {"INCLUDEAREA", [](keyword_line&, std::string_view v, settings& s) { add_area_entry(s.included, v); }},
    {"MAILERFILE", [](keyword_line&, std::string_view v, settings& s) { s.mailer_log = path_value(v); }},
    {"MAILERTYPE", mailer_setting},
    {"STATUSFILE", [](keyword_line&, std::string_view v, settings& s) { s.status_file = path_value(v); }},
    {"MAXDLFILES",
     [](keyword_line&, std::string_view v, settings& s) { number_setting<uint16_t>(v, s.max_downloads, 1, 10000, 500); }},
    {"NODATES", [](keyword_line&, std::string_view, settings& s) { s.skip_file_dates = false; }},
    {"IGNOREEMBEDDEDCOMMANDS", [](keyword_line&, std::string_view, settings& s) { s.honour_directives = false; }},
    {"NOUPDATE", [](keyword_line&, std::string_view, settings& s) { s.no_update = true; }},
    {"IGNOREMAILERFILES", [](keyword_line&, std::string_view, settings& s) { s.skip_mailer_files = true; }},
    {"NOBAKFILES", [](keyword_line&, std::string_view, settings& s) { s.delete_backups = true; }},
    {"TOPDONTSHOWAREA", [](keyword_line&, std::string_view, settings& s) { s.top_shows_area = false; }},
    {"TOPDONTSHOWDES", [](keyword_line&, std::string_view, settings& s) { s.top_shows_description = false; }},
    {"TESTMODE", [](keyword_line&, std::string_view, settings& s) { s.test_mode = true; }},
    {"NOLASTDATE", [](keyword_line&, std::string_view, settings& s) { s.ignore_saved_times = true; }},
    {"TOPFILES",
     [](keyword_line&, std::string_view v, settings& s) { number_setting<uint16_t>(v, s.top_size, 1, 5000, 10); }},
    {"TOPTITLE", [](keyword_line&, std::string_view v, settings& s) { s.top_title = v.substr(0, path_width); }},
    {"SEARCHOPEN", [](keyword_line&, std::string_view v, settings& s) { s.search_open = v.substr(0, search_width); }},
    {"SEARCHCLOSE", [](keyword_line&, std::string_view v, settings& s) { s.search_close = v.substr(0, search_width); }},
    {"OPENBRACKET",
     [](keyword_line&, std::string_view v, settings& s) {
       s.open_bracket = v.empty() ? std::string() : std::string(1, v[0]);
     }},
    {"CLOSEBRACKET",
     [](keyword_line&, std::string_view v, settings& s) {
       s.close_bracket = v.empty() ? std::string() : std::string(1, v[0]) + ' ';
     }},
    {"INSERTCOLUMN",
     [](keyword_line&, std::string_view v, settings& s) { number_setting<uint16_t>(v, s.insert_column, 1, 75, 0); }},
    {"COUNTDIGITS",
     [](keyword_line&, std::string_view v, settings& s) { number_setting<uint8_t>(v, s.count_form.digits, 1, 5, 1); }},
    {"LEADINGZEROS", [](keyword_line&, std::string_view, settings& s) { s.count_form.zero_fill = true; }},
    {"TOPIGNOREFILE",
     [](keyword_line&, std::string_view v, settings& s) { s.top_ignored_names.emplace_back(path_value(v)); }},
    {"TOPIGNORELIST",
     [](keyword_line&, std::string_view v, settings& s) { s.top_ignore_lists.emplace_back(path_value(v)); }},
    {"TOPANSI", [](keyword_line&, std::string_view v, settings& s) { s.top_ansi = path_value(v); }},
    {"DLLOG", [](keyword_line&, std::string_view v, settings& s) { s.download_log = path_value(v); }},
    {"TOPHTML", [](keyword_line&, std::string_view v, settings& s) { s.top_html = path_value(v); }},
    {"TOPHTMLDAYS", html_days_setting},
};

// The keyword a word names, upper-cased in `text`; nullptr for none.
const keyword* find_keyword(std::string_view word, std::string& text) {
  text.assign(word);
  upper(text);
  for (const keyword& k : keywords) {
    if (text == k.text) return &k;
  }
  return nullptr;
}

// A configuration file that cannot be opened: without -c a default file
// that is not there is no error, and the run goes on with the settings as
// they are. With -c the run ends here, and the lines go where a cron line
// that drops the report still shows them.
outcome not_opened(env& e, console& con, std::string_view config_file, const std::string& host,
                   const io_status& opened, const settings& s) {
  const std::string name(config_file);
  if (s.config_named) {
    con.err("* Config file not found: %s\n", name.c_str());
  } else {
    con.out("* Config file not found: %s\n", name.c_str());
  }
  if (s.config_named || opened.error != ENOENT) {
    explain_file_error(con, e, config_file, host, opened);
  }
  if (!s.config_named) return outcome::done;
  con.err("* Error opening Config File: '%s'!  Terminating.\n", name.c_str());
  return outcome::fatal;
}

}  // namespace

std::string_view keyword_value(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && !is_ws(line[i])) ++i;
  while (i < line.size() && is_ws(line[i])) ++i;
  return line.substr(i);
}

outcome read_config(env& e, console& con, std::string_view config_file, settings& s) {
  std::unique_ptr<sequential_file> file;
  const std::string name(config_file);
  const std::string host = host_path(e, config_file);
  const io_status opened = e.open_sequential(host, &file);
  if (!opened.ok()) return not_opened(e, con, config_file, host, opened, s);
  con.progress("Reading Config File           : %s\n", name.c_str());
  con.flush();

  bool unknown_word = false;
  std::string text;  // the word upper-cased, reused from line to line
  dos_text_reader reader(*file);
  std::string_view piece;
  unsigned line_number = 0;  // every piece starts a line: the rest of a long one is skipped
  while (reader.read_piece(config_piece, &piece)) {
    ++line_number;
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
    const std::string_view word = line.substr(0, std::min(end, keyword_width));
    if (const keyword* known = find_keyword(word, text)) {
      keyword_line at{con, name, line_number};
      known->apply(at, keyword_value(line), s);
      unknown_word = unknown_word || at.unknown_word;
    } else {
      // A typo must not pass unseen: the board would run for months without
      // the setting it thinks it has.
      con.err("* Unknown keyword in %s, line %u: %.*s\n", name.c_str(), line_number,
              static_cast<int>(word.size()), word.data());
      unknown_word = true;
    }
  }
  // A read error ends the file early; the keywords read so far hold.
  const bool cut = !reader.status().ok();
  if (cut) report_file_error(con, e, "* Unable to read: " + name, name, host, reader.status());
  // A word not known outranks a read error: it stops the run before anything
  // is done.
  if (unknown_word) return outcome::went_on;
  return cut ? outcome::held_back : outcome::done;
}

}  // namespace tallier

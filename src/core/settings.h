// The settings of a run, with their defaults: the board's file names, the
// modes, the top report's look, the count field's form and the three area
// lists. The switches and the configuration file fill them at start-up;
// after it they are read-only, and the run's mode (run_mode.h) is made of
// test_mode, no_update, dry_run and strip_counts once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallier {

// Widths of the board's fixed fields, in characters.
constexpr size_t path_width = 79;
constexpr size_t search_width = 10;
constexpr size_t max_area_entries = 50;
// The days of the web page's chart unless TOPHTMLDAYS says otherwise.
constexpr uint16_t default_top_html_days = 30;

// The front-end mailer whose log is read, as MAILERTYPE names it.
enum class mailer_type : uint8_t { none, frontdoor, binkley, dbridge };

// The count between the brackets of a listing line: at least `digits`
// places (COUNTDIGITS), filled with zeros (LEADINGZEROS) or with blanks.
struct count_format {
  uint8_t digits = 0;
  bool zero_fill = false;
  bool operator==(const count_format&) const = default;
};

struct settings {
  bool config_named = false;  // -c: a configuration file that cannot be opened ends the run
  std::string user_log = "\\MAX\\MAX.LOG";
  std::string config_file = "TALLIER.CFG";
  std::string mailer_log = "\\BINKLEY\\BINKLEY.LOG";
  mailer_type mailer = mailer_type::none;
  std::string default_listing = "FILES.BBS";
  std::string area_file = "\\MAX\\AREA.DAT";
  std::string top_report = "TOPLIST.TXT";
  std::string status_file = "TALLIER.DAT";
  uint16_t insert_column = 0;  // counted from 1; 0 none
  bool test_mode = false;      // the rewritten listings stay in their backups
  bool walk_area_file = false;
  bool skip_file_dates = true;
  bool skip_mailer_files = false;
  bool honour_directives = true;  // an embedded "/x" is passed over, never taken for the description
  bool delete_backups = false;
  uint16_t max_downloads = 500;
  uint16_t top_size = 10;
  bool top_shows_area = true;
  bool top_shows_description = true;
  bool no_update = false;  // neither the listings nor the status file are written
  bool dry_run = false;    // --dry-run: all is read and counted; nothing is written, created or locked
  std::string top_title = "Top Downloads";
  std::string search_open = "<[";
  std::string search_close = ">]";
  std::string open_bracket = "<";
  std::string close_bracket = "> ";
  count_format count_form;
  bool skip_user_log = false;
  bool ignore_saved_times = false;  // NOLASTDATE: the status file is not read
  // The area lists, each of at most 50 entries in the order read.
  std::vector<std::string> top_ignored;  // areas whose files stay out of the top report
  std::vector<std::string> excluded;     // listings that are not rewritten
  std::vector<std::string> included;     // listings rewritten after the area walk
  // The first entries of `included`, named with -d (the switches come before
  // the configuration file).
  size_t named_listings = 0;
  // -d: only the included listings are rewritten.
  bool listings_named() const { return named_listings > 0; }
  // Names kept out of the top list (TOPIGNOREFILE, with DOS wildcards), and
  // the files that list more of them (TOPIGNORELIST), in the order read.
  std::vector<std::string> top_ignored_names;
  std::vector<std::string> top_ignore_lists;
  std::string top_ansi;      // TOPANSI: the top list in colour; empty for none
  std::string download_log;  // DLLOG: a line per counted entry; empty for none
  std::string top_html;      // TOPHTML: the top list as a web page; empty for none
  uint16_t top_html_days = default_top_html_days;  // TOPHTMLDAYS: the days of the page's chart
  bool strip_counts = false; // -strip: the count fields are taken out of the listings
};

// A path or area name as given, cut to path_width, without the blanks and
// tabs at its end: no DOS name ends in one, and an editor does not show them.
std::string_view path_value(std::string_view value);

// Adds an entry (as path_value gives it) while the list holds fewer than
// 50; false when it is full.
bool add_area_entry(std::vector<std::string>& list, std::string_view entry);

}  // namespace tallier

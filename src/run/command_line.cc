/*
 * Turns the arguments into settings through one table, whose entries pair a switch's text with a
 * small function. read_switches looks arguments up and applies them, writing either straight to
 * the settings or to held_switches; apply_held_switches copies the held values over once the
 * configuration file has been read, so that they win over its keywords. The --help text is built
 * from the same table, while the DOS usage text is written out by hand.
 */
#include "run/command_line.h"

#include <string_view>

#include "platform/dos_path.h"
#include "core/decimal.h"

namespace tallier {
namespace {

// The help switches of the DOS usage text share one line of --help.
constexpr std::string_view usage_line = "show the DOS usage text (exit status 1)";

// Tested in this order; the first match decides.
constexpr switch_entry switches[] = {
    {"-a", false, "<file>", "walk the file areas of this area file (AREA.DAT)",
     [](std::string_view v, settings& s, held_switches&) {
       // Goes straight into the settings, unlike -o, so an AREAFILE keyword read afterwards
       // replaces it.
       s.area_file = path_value(v);
       s.walk_area_file = true;
     }},
    {"-c", false, "<file>", "read this configuration file, not TALLIER.CFG",
     [](std::string_view v, settings& s, held_switches&) {
       // Naming the file makes it required: read_config ends the run when a named file cannot be
       // opened, but goes on without the default one.
       s.config_named = true;
       s.config_file = path_value(v);
     }},
    {"-o", false, "<file>", "write the top list here, not to TOPLIST.TXT",
     [](std::string_view v, settings&, held_switches& held) { held.top_report = std::string(path_value(v)); }},
    {"-l", false, "<file>", "read this Maximus user log, not \\MAX\\MAX.LOG",
     [](std::string_view v, settings& s, held_switches&) { s.user_log = path_value(v); }},
    {"-nomailer", false, "", "do not read the mailer log",
     [](std::string_view, settings&, held_switches& held) { held.no_mailer = true; }},
    {"-nolog", false, "", "do not read the Maximus user log",
     [](std::string_view, settings& s, held_switches&) { s.skip_user_log = true; }},
    {"-nodates", false, "", "a description starts right after the file name",
     [](std::string_view, settings&, held_switches& held) { held.no_dates = true; }},
    {"-noupdate", false, "", "change no listing or status file; write the top lists",
     [](std::string_view, settings& s, held_switches&) { s.no_update = true; }},
    {"-i", false, "<column>", "insert the counts at this column (from 1)",
     [](std::string_view v, settings& s, held_switches& held) {
       // A negative or oversized column is no column: it is never used as a
       // position in a line.
       int64_t column = 0;
       // The range is tested before the cast to 16 bits, which would turn 70000 into 4464. A
       // refused value leaves the column as it was.
       if (scan_decimal(v, &column) && column >= 0 && column <= 65535) {
         s.insert_column = static_cast<uint16_t>(column);
       }
       // Held even when the value was refused, so an earlier good -i stays in force: -i14 -i70000
       // holds 14.
       held.insert_column = s.insert_column;
     }},
    {"-d", false, "<file>", "rewrite this listing (repeatable), not the area file's",
     [](std::string_view v, settings& s, held_switches&) {
       // Only an entry that add_area_entry reports as added raises the count of named listings.
       if (add_area_entry(s.included, v)) ++s.named_listings;
     }},
    {"-t", false, "", "test mode: new listings to .BAK files; top lists written",
     [](std::string_view, settings& s, held_switches&) { s.test_mode = true; }},
    {"-strip", false, "", "take the count fields out of the listings",
     [](std::string_view, settings& s, held_switches&) { s.strip_counts = true; }},
    {"-?", false, "", usage_line, nullptr, switch_outcome::usage},
    {"?", false, "", usage_line, nullptr, switch_outcome::usage},
    {"-h", false, "", usage_line, nullptr, switch_outcome::usage},
    {"/h", false, "", usage_line, nullptr, switch_outcome::usage},
    {"/?", false, "", usage_line, nullptr, switch_outcome::usage},
    {"--dry-run", true, "", "count as a run would, show each change; write nothing",
     [](std::string_view, settings& s, held_switches&) { s.dry_run = true; }},
    {"--quiet", true, "", "show only warning and error lines (standard error)",
     [](std::string_view, settings&, held_switches& held) { held.quiet = true; }},
    {"--check", true, "", "check the configuration and every file a run needs",
     [](std::string_view, settings&, held_switches& held) { held.check = true; }},
    {"--help", true, "", "show this text", nullptr, switch_outcome::help},
    {"--version", true, "", "show the version", nullptr, switch_outcome::version},
};

bool matches(std::string_view arg, const switch_entry& sw) {
  // Whole comparison keeps --check from matching a longer word that merely starts with it.
  if (sw.whole) return equal_nocase(arg, sw.text);
  // The length is tested first, so a shorter argument cannot match. As a prefix match, -temp
  // counts as -t, and -cMY.CFG as -c with its value attached.
  return arg.size() >= sw.text.size() && equal_nocase(arg.substr(0, sw.text.size()), sw.text);
}

// The argument after a value switch given alone is its value unless it is
// a switch of its own.
bool takes_as_value(std::string_view next) { return !next.empty() && next[0] != '-' && next[0] != '/'; }

}  // namespace

// The table has static storage, so the span, and the pointers find_switch returns, stay valid for
// the whole program.
std::span<const switch_entry> switch_table() { return switches; }

const switch_entry* find_switch(std::string_view arg) {
  for (const switch_entry& sw : switches) {
    if (matches(arg, sw)) return &sw;
  }
  return nullptr;
}

switch_outcome read_switches(int argc, char** argv, settings& s, held_switches& held) {
  for (int n = 1; n < argc; ++n) {
    const std::string_view arg = argv[n];
    const switch_entry* hit = find_switch(arg);
    if (hit == nullptr) {
      // Noted and passed over: an unknown word does not stop the reading, so several can be
      // reported together.
      held.unknown.emplace_back(arg);
    } else if (hit->apply == nullptr) {
      // Switches before this one have already been applied; the rest of the arguments stay unread.
      return hit->ends;
    } else if (!hit->value.empty() && arg.size() == hit->text.size() && n + 1 < argc &&
               takes_as_value(argv[n + 1])) {
      // Steps n past the value, so that it is not read again as an argument. With -c MY.CFG the
      // function gets MY.CFG; with -c -t it does not come here, and -c gets an empty value.
      hit->apply(argv[++n], s, held);
    } else {
      // The value starts at the third character, which fits because the switches that take one are
      // two characters long. For -nomailer this passes "omailer", which its function ignores.
      hit->apply(arg.size() > 2 ? arg.substr(2) : std::string_view(), s, held);
    }
  }
  return switch_outcome::run;
}

void apply_held_switches(const held_switches& held, settings& s) {
  // Zero means that no column is held, so -i0 leaves the configuration's INSERTCOLUMN in force.
  if (held.insert_column != 0) s.insert_column = held.insert_column;
  if (held.no_mailer) s.mailer = mailer_type::none;
  if (held.no_dates) s.skip_file_dates = false;
  // Being optional, it tells -o with an empty value from no -o at all; only the latter keeps the
  // configured name.
  if (held.top_report) s.top_report = *held.top_report;
}

void show_usage(console& con, const settings& s) {
  con.out("  Reads Maximus user log file and modifies download file listings.\n\n");
  con.out(
      "Usage:\n\tTALLIER [-l<logfile>] [-a<AREA.DAT filespec>] [-o<topfile>]\n"
      "\t        [-d<FILES.BBS filespec>] [-t] [-i<column #>]\n");
  con.out("\t        [-c<configfile>] [-nomailer] [-nolog] [-nodates] [-noupdate]\n\n");
  con.out("Where:\n");
  con.out("\t-t           = TEST MODE (make update to <FILES>.BAK for examination)\n");
  con.out("\t-i<column #> = force TALLIER to insert dl counts at column # in list\n");
  con.out("\t-nomailer    = do not read any mailer log file\n");
  con.out("\t-nolog       = do not read Maximus log file\n");
  con.out("\t-nodates     = find file description point right after filename\n");
  con.out("\t-noupdate    = do not modify file listings, for generating top lists\n");
  con.out("\nExamples:  TALLIER -lC:\\MAX\\MAX.LOG -dC:\\BBSFILES\\UPLOADS\\FILES.BBS -i14\n");
  con.out("           TALLIER -c\\DL\\TALLIER.CFG -dFILES.BBS -nomailer -nolog -nodates\n");
  // The listing and log names come from the settings as they stand, so a -l read before the help
  // switch shows up here.
  con.out("\nIf no parameters are specified, TALLIER processes %s in the\n",
          s.default_listing.c_str());
  con.out("current directory, and the Maximus log file at %s\n", s.user_log.c_str());
}

void show_help(console& con) {
  con.out("Usage: tallier [switch]...\n"
          "Counts the downloads of a Maximus BBS in its user log and its mailer's log\n"
          "since the previous run, writes the totals into the board's file listings\n"
          "(FILES.BBS), and writes a report of the most downloaded files.\n\n"
          "A switch is compared without regard to case, and a value follows its\n"
          "switch, with or without a blank (-cTALLIER.CFG, -c TALLIER.CFG).\n\n");
  const std::span<const switch_entry> table = switch_table();
  // No step in the loop head: the inner loop moves n on, and by at least one, because its first
  // entry matches its own help text.
  for (size_t n = 0; n < table.size();) {
    // The switches in a row that share a line are named together.
    std::string names;
    const std::string_view help = table[n].help;
    // Only neighbours are joined, so entries that share a help line must stay together in the
    // table. The five help switches come out as "-?, ?, -h, /h, /?", 17 characters, within the 18
    // of the name column.
    for (; n < table.size() && table[n].help == help; ++n) {
      if (!names.empty()) names += ", ";
      names += table[n].text;
      names += table[n].value;
    }
    // The help text is a string_view, which need not end in a null, so its length is passed along.
    con.out("  %-18s %.*s\n", names.c_str(), static_cast<int>(help.size()), help.data());
  }
  con.out("\nWithout switches, TALLIER reads TALLIER.CFG in the current directory when\n"
          "it is there, counts the downloads logged in \\MAX\\MAX.LOG since the time\n"
          "saved in TALLIER.DAT, writes TOPLIST.TXT and TALLIER.DAT, and rewrites only\n"
          "the listings that the configuration names (AREAFILE, INCLUDEAREA): none when\n"
          "it names none. See tallier(1).\n");
}

}  // namespace tallier

#include "run/command_line.h"

#include <string_view>

#include "platform/dos_path.h"
#include "core/decimal.h"

namespace tallier {
namespace {

// A switch and what it does with the text after its first two characters;
// a switch without an action asks for the usage text. A switch that takes
// a value and is given none takes the next argument, as Linux tools do.
struct switch_entry {
  std::string_view text;
  void (*apply)(std::string_view value, settings& s, held_switches& held);
  bool takes_value = false;
};

// Tested in this order; each compares the argument's first letters with the
// switch over the switch's own length, ignoring case.
constexpr switch_entry switches[] = {
    {"-a",
     [](std::string_view v, settings& s, held_switches&) {
       s.area_file = path_value(v);
       s.walk_area_file = true;
     },
     true},
    {"-c",
     [](std::string_view v, settings& s, held_switches&) {
       s.config_named = true;
       s.config_file = path_value(v);
     },
     true},
    {"-o", [](std::string_view v, settings&, held_switches& held) { held.top_report = std::string(path_value(v)); }, true},
    {"-l", [](std::string_view v, settings& s, held_switches&) { s.user_log = path_value(v); }, true},
    {"-nomailer", [](std::string_view, settings&, held_switches& held) { held.no_mailer = true; }},
    {"-nolog", [](std::string_view, settings& s, held_switches&) { s.skip_user_log = true; }},
    {"-nodates", [](std::string_view, settings&, held_switches& held) { held.no_dates = true; }},
    {"-noupdate", [](std::string_view, settings& s, held_switches&) { s.no_update = true; }},
    {"-i",
     [](std::string_view v, settings& s, held_switches& held) {
       // A negative or oversized column is no column: it is never used as a
       // position in a line.
       int64_t column = 0;
       if (scan_decimal(v, &column) && column >= 0 && column <= 65535) {
         s.insert_column = static_cast<uint16_t>(column);
       }
       held.insert_column = s.insert_column;
     },
     true},
    {"-d",
     [](std::string_view v, settings& s, held_switches&) {
       if (add_area_entry(s.included, v)) ++s.named_listings;
     },
     true},
    {"-t", [](std::string_view, settings& s, held_switches&) { s.test_mode = true; }},
    {"-strip", [](std::string_view, settings& s, held_switches&) { s.strip_counts = true; }},
    {"-?", nullptr},
    {"?", nullptr},
    {"-h", nullptr},
    {"/h", nullptr},
    {"/?", nullptr},
};

bool matches(std::string_view arg, std::string_view text) {
  return arg.size() >= text.size() && equal_nocase(arg.substr(0, text.size()), text);
}

// The argument after a value switch given alone is its value unless it is
// a switch of its own.
bool takes_as_value(std::string_view next) { return !next.empty() && next[0] != '-' && next[0] != '/'; }

}  // namespace

switch_outcome read_switches(int argc, char** argv, settings& s, held_switches& held) {
  for (int n = 1; n < argc; ++n) {
    const std::string_view arg = argv[n];
    // What a Linux user tries first; whole arguments, any case.
    if (equal_nocase(arg, "--help")) return switch_outcome::help;
    if (equal_nocase(arg, "--version")) return switch_outcome::version;
    const switch_entry* hit = nullptr;
    for (const switch_entry& sw : switches) {
      if (matches(arg, sw.text)) {
        hit = &sw;
        break;
      }
    }
    if (hit == nullptr) {
      held.unknown.emplace_back(arg);
    } else if (hit->apply == nullptr) {
      return switch_outcome::usage;
    } else if (hit->takes_value && arg.size() == hit->text.size() && n + 1 < argc &&
               takes_as_value(argv[n + 1])) {
      hit->apply(argv[++n], s, held);
    } else {
      hit->apply(arg.size() > 2 ? arg.substr(2) : std::string_view(), s, held);
    }
  }
  return switch_outcome::run;
}

void apply_held_switches(const held_switches& held, settings& s) {
  if (held.insert_column != 0) s.insert_column = held.insert_column;
  if (held.no_mailer) s.mailer = mailer_type::none;
  if (held.no_dates) s.skip_file_dates = false;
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
  con.out("\nIf no parameters are specified, TALLIER processes %s in the\n",
          s.default_listing.c_str());
  con.out("current directory, and the Maximus log file at %s\n", s.user_log.c_str());
}

}  // namespace tallier

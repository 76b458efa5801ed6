#include "run/command_line.h"

#include <string_view>

#include "platform/dos_path.h"
#include "core/decimal.h"

namespace tallier {
namespace {

enum class switch_id { a, c, o, l, nomailer, nolog, nodates, noupdate, i, d, t, help };

struct switch_entry {
  std::string_view name;
  switch_id id;
};

// Tested in this order; each compares the argument's first letters with the
// switch over the switch's own length, ignoring case.
constexpr switch_entry switches[] = {
    {"-a", switch_id::a},        {"-c", switch_id::c},
    {"-o", switch_id::o},        {"-l", switch_id::l},
    {"-nomailer", switch_id::nomailer}, {"-nolog", switch_id::nolog},
    {"-nodates", switch_id::nodates},   {"-noupdate", switch_id::noupdate},
    {"-i", switch_id::i},        {"-d", switch_id::d},
    {"-t", switch_id::t},        {"-?", switch_id::help},
    {"?", switch_id::help},      {"-h", switch_id::help},
    {"/h", switch_id::help},     {"/?", switch_id::help},
};

bool matches(std::string_view arg, std::string_view name) {
  return arg.size() >= name.size() && equal_nocase(arg.substr(0, name.size()), name);
}

}  // namespace

bool read_switches(int argc, char** argv, settings& s, held_switches& held) {
  configstruct& cfg = s.cfg;
  for (int n = 1; n < argc; ++n) {
    std::string_view arg = argv[n];
    std::string_view value = arg.size() > 2 ? arg.substr(2) : std::string_view();
    const switch_entry* hit = nullptr;
    for (const switch_entry& sw : switches) {
      if (matches(arg, sw.name)) {
        hit = &sw;
        break;
      }
    }
    if (hit == nullptr) continue;
    switch (hit->id) {
      case switch_id::a:
        cfg.areadat = fit(value);
        cfg.parsearea = true;
        break;
      case switch_id::c:
        cfg.useconfig = true;
        cfg.configfile = fit(value);
        break;
      case switch_id::o:
        held.other_topfile = true;
        held.other_fn = fit(value);
        break;
      case switch_id::l:
        cfg.logfilename = fit(value);
        break;
      case switch_id::nomailer:
        held.nomailer = true;
        break;
      case switch_id::nolog:
        s.nolog = true;
        break;
      case switch_id::nodates:
        held.tnodates = true;
        break;
      case switch_id::noupdate:
        cfg.noupdate = true;
        break;
      case switch_id::i: {
        // A negative or oversized column is no column: it is never used as a
        // position in a line.
        int64_t column = 0;
        if (scan_decimal(value, &column) && column >= 0 && column <= 65535) {
          cfg.insert_override = static_cast<uint16_t>(column);
        }
        held.insert_parm = cfg.insert_override;
        break;
      }
      case switch_id::d:
        if (add_area_entry(s.ignore.updatearea, value)) {
          cfg.do1file = true;
          ++s.named_listings;
        }
        break;
      case switch_id::t:
        cfg.nochange = true;
        break;
      case switch_id::help:
        return false;
    }
  }
  return true;
}

void apply_held_switches(const held_switches& held, configstruct& cfg) {
  if (held.insert_parm != 0) cfg.insert_override = held.insert_parm;
  if (held.nomailer) cfg.mailertype = 0;
  if (held.tnodates) cfg.skipfiledates = false;
  if (held.other_topfile) cfg.topoutput = held.other_fn;
}

void display_help(console& con, const configstruct& cfg) {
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
          cfg.default_list.c_str());
  con.out("current directory, and the Maximus log file at %s\n", cfg.logfilename.c_str());
}

}  // namespace tallier

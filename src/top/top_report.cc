#include "top/top_report.h"

#include <cstdio>
#include <string>

#include "platform/dos_path.h"
#include "platform/dos_text.h"
#include "core/pad.h"
#include "top/top_ansi.h"

namespace tallier {
namespace {

constexpr size_t name_width = 12;

}  // namespace

bool write_tops(env& e, console& con, const configstruct& cfg, const top_table& topfiles) {
  con.progress("Writing topfiles list : %s\n", cfg.topoutput.c_str());
  std::string text = "\n" + cfg.toptitle + "\n\n";
  std::string name;
  for (size_t x = 0; x < topfiles.size(); ++x) {
    const TOPTYPE& row = topfiles.row(x);
    if (row.topcount == 0) {
      text += "\nThere are not enough 'Top Downloads' currently to fill this list.\n";
      break;
    }
    char number[48];
    std::snprintf(number, sizeof number, "%3zu. <%04u> ", x + 1, row.topcount);
    name = row.dlfn;
    pad(name, name_width, ' ');
    text += number;
    text += name;
    text += ' ';
    if (cfg.topshowarea) text += " (Area: " + row.dlarea + ")";
    text += '\n';
    if (cfg.topshowdes) text += "            " + row.dldes + "\n";
  }
  text += "\n\n";
  const io_status written = replace_text_file(e, host_path(e, cfg.topoutput), text);
  if (!written.ok()) {
    con.err("* Unable to open: %s for output!\n", cfg.topoutput.c_str());
    explain_unopened(con, e, cfg.topoutput, written);
  }
  if (cfg.topansi.empty()) return true;
  con.progress("Writing ANSI top list : %s\n", cfg.topansi.c_str());
  const io_status ansi_written = replace_text_file(e, host_path(e, cfg.topansi), ansi_top_text(cfg, topfiles));
  if (!ansi_written.ok()) {
    con.err("* Unable to open: %s for output!\n", cfg.topansi.c_str());
    explain_unopened(con, e, cfg.topansi, ansi_written);
    return false;
  }
  return true;
}

}  // namespace tallier

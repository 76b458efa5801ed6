#include "top/top_report.h"

#include <cstdio>
#include <string>

#include "platform/dos_path.h"
#include "platform/dos_text.h"
#include "top/top_ansi.h"

namespace tallier {
namespace {

constexpr size_t name_width = 12;

}  // namespace

bool write_top_report(env& e, console& con, const settings& cfg, const top_table& top) {
  con.progress("Writing topfiles list : %s\n", cfg.top_report.c_str());
  std::string text = "\n" + cfg.top_title + "\n\n";
  std::string name;
  for (size_t x = 0; x < top.size(); ++x) {
    const top_entry& row = top.row(x);
    if (row.count == 0) {
      text += "\nThere are not enough 'Top Downloads' currently to fill this list.\n";
      break;
    }
    char number[48];
    std::snprintf(number, sizeof number, "%3zu. <%04u> ", x + 1, row.count);
    name = row.name;
    name.resize(name_width, ' ');
    text += number;
    text += name;
    text += ' ';
    if (cfg.top_shows_area) text += " (Area: " + row.area + ")";
    text += '\n';
    if (cfg.top_shows_description) text += "            " + row.description + "\n";
  }
  text += "\n\n";
  const io_status written = replace_text_file(e, host_path(e, cfg.top_report), text);
  if (!written.ok()) {
    con.err("* Unable to open: %s for output!\n", cfg.top_report.c_str());
    explain_unopened(con, e, cfg.top_report, written);
  }
  if (cfg.top_ansi.empty()) return true;
  con.progress("Writing ANSI top list : %s\n", cfg.top_ansi.c_str());
  const io_status ansi_written = replace_text_file(e, host_path(e, cfg.top_ansi), ansi_top_text(cfg, top));
  if (!ansi_written.ok()) {
    con.err("* Unable to open: %s for output!\n", cfg.top_ansi.c_str());
    explain_unopened(con, e, cfg.top_ansi, ansi_written);
    return false;
  }
  return true;
}

}  // namespace tallier

#include "top/top_report.h"

#include <cstdio>
#include <string>

#include "core/pad.h"

namespace tallier {
namespace {

constexpr size_t name_width = 12;

}  // namespace

std::string top_list_text(const configstruct& cfg, const top_table& topfiles) {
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
  return text;
}

}  // namespace tallier

#include "top/top_report.h"

#include <cstdio>
#include <string>

namespace tallier {
namespace {

constexpr size_t name_width = 12;

}  // namespace

std::string top_report_text(const settings& cfg, const top_table& top) {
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
  return text;
}

}  // namespace tallier

#include "top/top_report.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace tallier {
namespace {

constexpr size_t name_width = 12;

// `value` in decimal, filled on the left with `fill` to at least `width`
// characters (as printf's "%3u" and "%04u" do).
void append_decimal(std::string& text, uint64_t value, size_t width, char fill) {
  char digits[20];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (n < width) text.append(width - n, fill);
  while (n > 0) text += digits[--n];
}

}  // namespace

std::string top_report_text(const settings& cfg, const top_table& top) {
  std::string text = "\n" + cfg.top_title + "\n\n";
  for (size_t x = 0; x < top.size(); ++x) {
    const top_row row = top.row(x);
    if (row.count == 0) {
      text += "\nThere are not enough 'Top Downloads' currently to fill this list.\n";
      break;
    }
    // The line is appended piece by piece: the report of a large table has
    // thousands of them.
    append_decimal(text, x + 1, 3, ' ');
    text += ". <";
    append_decimal(text, row.count, 4, '0');
    text += "> ";
    // The name cut or padded to its column.
    const size_t shown = std::min(row.name.size(), name_width);
    text += row.name.substr(0, shown);
    text.append(name_width - shown + 1, ' ');
    if (cfg.top_shows_area) {
      text += " (Area: ";
      text += row.area;
      text += ')';
    }
    text += '\n';
    if (cfg.top_shows_description) {
      text.append(12, ' ');
      text += row.description;
      text += '\n';
    }
  }
  text += "\n\n";
  return text;
}

}  // namespace tallier

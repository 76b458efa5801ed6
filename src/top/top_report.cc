#include "top/top_report.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace tallier {
namespace {

constexpr size_t name_width = 12;
// The most one line of the report and its description line take beside the
// area and the description: a place of five digits, a count of ten, the
// name's column and the text around them.
constexpr size_t row_room = 64;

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
  // The room of the whole report, taken at once: grown by doubling, a
  // report of thousands of lines would touch about twice its size.
  size_t room = cfg.top_title.size() + 128;
  for (size_t x = 0; x < top.size() && top.row(x).count != 0; ++x) {
    room += row_room + top.row(x).area.size() + top.row(x).description.size();
  }
  std::string text;
  text.reserve(room);
  text += '\n';
  text += cfg.top_title;
  text += "\n\n";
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

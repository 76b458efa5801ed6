#include "top/top_report.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tallier {
namespace {

constexpr size_t name_width = 12;
// The most one line of the report and its description line take beside the
// area and the description: a place of five digits, a count of ten, the
// name's column and the text around them.
constexpr size_t row_room = 64;
constexpr std::string_view not_filled =
    "\nThere are not enough 'Top Downloads' currently to fill this list.\n";

char* put(char* out, std::string_view s) {
  // An empty text may have no bytes at all (a null data pointer), which
  // memcpy must not be given even for no bytes.
  if (!s.empty()) std::memcpy(out, s.data(), s.size());
  return out + s.size();
}

// `value` in decimal, filled on the left with `fill` to at least `width`
// characters (as printf's "%3u" and "%04u" do).
char* put_decimal(char* out, uint64_t value, size_t width, char fill) {
  char digits[20];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (n < width) out = std::fill_n(out, width - n, fill);
  while (n > 0) *out++ = digits[--n];
  return out;
}

}  // namespace

std::string top_report_text(const settings& cfg, const top_table& top) {
  // The rows are read once, into the room of the whole report taken at
  // once: a report of thousands of lines is written with plain copies,
  // where appending piece by piece checks the room at every piece.
  size_t filled = 0;
  size_t room = cfg.top_title.size() + not_filled.size() + 8;
  while (filled < top.size() && top.row(filled).count != 0) {
    const top_row row = top.row(filled++);
    room += row_room + row.area.size() + row.description.size();
  }
  std::string text(room, '\0');
  char* out = text.data();
  *out++ = '\n';
  out = put(out, cfg.top_title);
  out = put(out, "\n\n");
  for (size_t x = 0; x < filled; ++x) {
    const top_row row = top.row(x);
    out = put_decimal(out, x + 1, 3, ' ');
    out = put(out, ". <");
    out = put_decimal(out, row.count, 4, '0');
    out = put(out, "> ");
    // The name cut or padded to its column.
    const size_t shown = std::min(row.name.size(), name_width);
    out = put(out, row.name.substr(0, shown));
    out = std::fill_n(out, name_width - shown + 1, ' ');
    if (cfg.top_shows_area) {
      out = put(out, " (Area: ");
      out = put(out, row.area);
      *out++ = ')';
    }
    *out++ = '\n';
    if (cfg.top_shows_description) {
      out = std::fill_n(out, 12, ' ');
      out = put(out, row.description);
      *out++ = '\n';
    }
  }
  if (filled < top.size()) out = put(out, not_filled);
  out = put(out, "\n\n");
  text.resize(static_cast<size_t>(out - text.data()));
  return text;
}

}  // namespace tallier

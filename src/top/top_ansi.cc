#include "top/top_ansi.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace tallier {
namespace {

constexpr size_t screen_width = 79;
constexpr size_t name_width = 12;
constexpr size_t max_area_width = 16;
constexpr size_t gap = 2;

// SGR codes: each sets every attribute it relies on, so no colour carries
// over from the column before.
constexpr std::string_view title_colour = "\x1b[0;1;37;44m";
constexpr std::string_view heading_colour = "\x1b[0;36m";
constexpr std::string_view rule_colour = "\x1b[0;34m";
constexpr std::string_view position_colour = "\x1b[0;1;37m";
constexpr std::string_view count_colour = "\x1b[0;1;33m";
constexpr std::string_view name_colour = "\x1b[0;1;32m";
constexpr std::string_view area_colour = "\x1b[0;36m";
constexpr std::string_view text_colour = "\x1b[0;37m";
constexpr std::string_view reset = "\x1b[0m";
constexpr char rule_char = '\xC4';  // CP437 box drawing: a horizontal line

size_t digits(uint64_t n) {
  size_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// Appends `text` cut to `width` columns (a CP437 byte is one column), a
// control character as a blank, then blanks up to `width` unless `fill` is
// clear.
void append_text(std::string& out, std::string_view text, size_t width, bool fill = true) {
  const size_t n = std::min(text.size(), width);
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out += (c < 0x20 || c == 0x7F) ? ' ' : text[i];
  }
  if (fill) out.append(width - n, ' ');
}

void append_number(std::string& out, uint64_t n, size_t width) {
  char number[24];
  std::snprintf(number, sizeof number, "%*llu", static_cast<int>(width),
                static_cast<unsigned long long>(n));
  out += number;
}

}  // namespace

std::string ansi_top_text(const settings& cfg, const top_table& topfiles) {
  size_t filled = 0;
  count_t highest = 0;
  size_t widest_area = 0;
  while (filled < topfiles.size() && topfiles.row(filled).count != 0) {
    highest = std::max(highest, topfiles.row(filled).count);
    widest_area = std::max(widest_area, topfiles.row(filled).area.size());
    ++filled;
  }
  // Columns as wide as the widest position ("NN."), count and area in the
  // list (an area at most 16 wide), and at least as wide as their headings:
  // the description gets the rest of the line.
  const size_t position_width = std::max<size_t>(3, digits(filled) + 1);
  const size_t count_width = std::max<size_t>(5, digits(highest));
  const size_t area_width = std::clamp<size_t>(widest_area, 4, max_area_width);
  const size_t area_column = position_width + gap + count_width + gap + name_width + gap;
  const size_t description_column = area_column + (cfg.top_shows_area ? area_width + gap : 0);
  const size_t description_width =
      description_column < screen_width ? screen_width - description_column : 0;

  std::string text;
  text.reserve(160 + filled * 120);
  text += reset;
  text += "\n";
  // The title, centred in a bar across the screen.
  const size_t title_length = std::min(cfg.top_title.size(), screen_width);
  const size_t left = (screen_width - title_length) / 2;
  text += title_colour;
  text.append(left, ' ');
  append_text(text, cfg.top_title, screen_width - left);
  text += reset;
  text += "\n\n";

  if (filled > 0) {
    text += heading_colour;
    append_text(text, std::string(position_width - 2, ' ') + "#", position_width + gap);
    append_text(text, std::string(count_width - 5, ' ') + "Count", count_width + gap);
    append_text(text, "File", name_width + gap, cfg.top_shows_area || cfg.top_shows_description);
    if (cfg.top_shows_area) append_text(text, "Area", area_width + gap, cfg.top_shows_description);
    if (cfg.top_shows_description) append_text(text, "Description", description_width, false);
    text += "\n";
    text += rule_colour;
    const size_t line_width = cfg.top_shows_description ? screen_width : description_column - gap;
    text.append(line_width, rule_char);
    text += "\n";
  }
  for (size_t x = 0; x < filled; ++x) {
    const top_row row = topfiles.row(x);
    text += position_colour;
    append_number(text, x + 1, position_width - 1);
    text += ".  ";
    text += count_colour;
    append_number(text, row.count, count_width);
    text.append(gap, ' ');
    text += name_colour;
    append_text(text, row.name, name_width, cfg.top_shows_area || cfg.top_shows_description);
    if (cfg.top_shows_area) {
      text.append(gap, ' ');
      text += area_colour;
      append_text(text, row.area, area_width, cfg.top_shows_description);
    }
    if (cfg.top_shows_description) {
      text.append(gap, ' ');
      text += text_colour;
      append_text(text, row.description, description_width, false);
    }
    text += "\n";
  }
  if (filled < topfiles.size()) {
    text += "\n";
    text += text_colour;
    text += "There are not enough 'Top Downloads' currently to fill this list.\n";
  }
  text += reset;
  text += "\n";
  return text;
}

}  // namespace tallier

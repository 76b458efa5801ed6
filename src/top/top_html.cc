/*
 * Builds the page front to back in one string that the helpers append to: head, style, title, time
 * of the run, top list and, when a download log was counted, the chart and the week's ranking.
 * Markup is written as literals, and texts from the settings, the table and the log go through
 * append_html_text, so that none of them can open a tag. The class names in the style block have
 * to agree with those in the cells and the chart, and the chart's units with the width rule that
 * html_top_page adds to the style.
 */
#include "top/top_html.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "top/html_text.h"

namespace tallier {
namespace {

constexpr size_t week_top_size = 10;
constexpr std::string_view weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The chart's geometry, in the units of its view box: a slot per day, the
// count above each bar and the date below the axis.
constexpr int slot = 14;
constexpr int bar_width = 10;
constexpr int side = 4;
constexpr int count_room = 36;  // room for a count written upwards
constexpr int plot_height = 120;
constexpr int date_room = 32;
// y grows downwards in SVG: the axis lies at 36 + 120 = 156 and a bar reaches up from it to axis_y
// - height.
constexpr int axis_y = count_room + plot_height;
constexpr int chart_height = axis_y + date_room;
// The chart is drawn at 0.85 to 1.6 pixels a unit, so that its labels stay
// readable; a window too narrow for it scrolls it.
constexpr double narrowest_scale = 0.85;
constexpr double widest_scale = 1.6;

// Stops inside the head, which html_top_page closes after the title and the style. 'unsafe-inline'
// is what lets the page's own style block apply under a policy that otherwise loads nothing.
constexpr std::string_view page_head =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'\">\n"
    "<meta name=\"color-scheme\" content=\"light dark\">\n"
    "<meta name=\"generator\" content=\"TALLIER 1.0\">\n";

// Colours are custom properties, so the dark scheme replaces only their values. On a narrow screen
// each row of the top list becomes a grid, with area and description below the name. The column
// headings are clipped there and not set to display:none, which would take them from screen
// readers too.
constexpr std::string_view page_style =
    ":root{--bg:#f7f6f2;--fg:#1f2328;--muted:#5d636b;--line:#d9d6cf;--stripe:#efede7;"
    "--bar:#2b6cd4;--weekend:#86a9e6;--head:#e6e3da}\n"
    "@media (prefers-color-scheme:dark){:root{--bg:#14171b;--fg:#e6e4df;--muted:#a0a6ad;"
    "--line:#343a42;--stripe:#1c2026;--bar:#5f9cf5;--weekend:#35598f;--head:#232830}}\n"
    "*{box-sizing:border-box}\n"
    "html{-webkit-text-size-adjust:100%;text-size-adjust:100%}\n"
    "body{margin:0;background:var(--bg);color:var(--fg);"
    "font:16px/1.45 system-ui,-apple-system,\"Segoe UI\",Roboto,\"Noto Sans\",sans-serif}\n"
    "main{max-width:64rem;margin:0 auto;padding:1.5rem 1rem 2rem}\n"
    "h1{font-size:1.75rem;line-height:1.2;margin:0 0 .25rem;overflow-wrap:anywhere}\n"
    "h2{font-size:1.2rem;margin:2rem 0 .5rem}\n"
    ".run,.note,footer{color:var(--muted)}\n"
    ".run{margin:0 0 1.25rem}\n"
    "table{border-collapse:collapse;width:100%}\n"
    "th,td{padding:.4rem .6rem;text-align:left;vertical-align:top}\n"
    "thead th{background:var(--head);font-size:.85rem;font-weight:600;color:var(--muted);"
    "text-transform:uppercase;letter-spacing:.04em}\n"
    "tbody tr{border-bottom:1px solid var(--line)}\n"
    "tbody tr:nth-child(even){background:var(--stripe)}\n"
    ".rank,.count{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}\n"
    ".rank{color:var(--muted)}\n"
    ".count{font-weight:600}\n"
    ".name{font-family:ui-monospace,\"Cascadia Mono\",\"DejaVu Sans Mono\",Menlo,Consolas,monospace;"
    "white-space:nowrap}\n"
    ".desc,.area{overflow-wrap:anywhere}\n"
    ".area{color:var(--muted)}\n"
    ".chart{overflow-x:auto;padding-bottom:.25rem}\n"
    ".chart svg{display:block;width:100%;height:auto}\n"
    ".chart rect{fill:var(--bar)}\n"
    ".chart .weekend rect{fill:var(--weekend)}\n"
    ".chart text{fill:var(--fg);font:10px system-ui,sans-serif}\n"
    ".chart .date{fill:var(--muted);font-size:9px}\n"
    ".chart .month{font-weight:600}\n"
    ".chart line{stroke:var(--line);stroke-width:1}\n"
    ".week{max-width:32rem}\n"
    "footer{margin-top:2.5rem;font-size:.85rem}\n"
    "@media (max-width:40rem){\n"
    "main{padding:1rem .75rem 1.5rem}\n"
    "h1{font-size:1.4rem}\n"
    "table.top thead{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0)}\n"
    "table.top tr{display:grid;grid-template-columns:2.2rem minmax(0,1fr) auto;"
    "grid-template-areas:\"rank name count\" \". area area\" \". desc desc\";padding:.35rem 0}\n"
    "table.top td{padding:.1rem .4rem}\n"
    "table.top .rank{grid-area:rank}\n"
    "table.top .name{grid-area:name;overflow:hidden;text-overflow:ellipsis}\n"
    "table.top .count{grid-area:count}\n"
    "table.top .area{grid-area:area;font-size:.9rem}\n"
    "table.top .desc{grid-area:desc}\n"
    "}\n";

void append_number(std::string& out, uint64_t n) {
  // 24 characters hold the 20 digits of the largest uint64_t and the closing null.
  char digits[24];
  std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(n));
  out += digits;
}

// "Tue 22 Dec 2026"
void append_date(std::string& out, const civil_date& d) {
  char text[48];
  // Both tables are read without a range check, so the weekday must be 0 to 6 and the month 1 to
  // 12.
  std::snprintf(text, sizeof text, "%s %d %s %d", weekdays[d.weekday].data(), d.day,
                month_abbreviations[d.month - 1].data(), d.year);
  out += text;
}

// `cls` goes in unescaped and must be one of this file's literals; only the text is escaped.
void append_cell(std::string& out, std::string_view cls, std::string_view cp437_text) {
  out += "<td class=\"";
  out += cls;
  out += "\">";
  append_html_text(out, cp437_text);
  out += "</td>";
}

void append_number_cell(std::string& out, std::string_view cls, uint64_t n) {
  out += "<td class=\"";
  out += cls;
  out += "\">";
  append_number(out, n);
  out += "</td>";
}

// Counts the rows before the first one with no downloads. The table has to be sorted by then, or
// rows after that one would be left off the page.
size_t filled_rows(const top_table& topfiles) {
  size_t filled = 0;
  while (filled < topfiles.size() && topfiles.row(filled).count != 0) ++filled;
  return filled;
}

void append_top_list(std::string& out, const settings& cfg, const top_table& topfiles) {
  const size_t filled = filled_rows(topfiles);
  if (filled > 0) {
    out += "<table class=\"top\">\n<thead><tr><th class=\"rank\" scope=\"col\">#</th>"
           "<th class=\"count\" scope=\"col\">Count</th><th scope=\"col\">File</th>";
    // The cells below test the same two settings, which keeps each column under its heading.
    if (cfg.top_shows_area) out += "<th scope=\"col\">Area</th>";
    if (cfg.top_shows_description) out += "<th scope=\"col\">Description</th>";
    out += "</tr></thead>\n<tbody>\n";
    for (size_t x = 0; x < filled; ++x) {
      const top_row row = topfiles.row(x);
      out += "<tr>";
      append_number_cell(out, "rank", x + 1);
      append_number_cell(out, "count", row.count);
      append_cell(out, "name", row.name);
      if (cfg.top_shows_area) append_cell(out, "area", row.area);
      if (cfg.top_shows_description) append_cell(out, "desc", row.description);
      out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
  }
  if (filled < topfiles.size()) {
    out += "<p class=\"note\">There are not enough &#39;Top Downloads&#39; currently to fill this "
           "list.</p>\n";
  }
}

void append_chart(std::string& out, const download_days& days) {
  const std::vector<count_t>& per_day = days.per_day();
  // At least 1, so the bar heights can be divided by it when no day has a download. The window
  // must hold a day, since the maximum of an empty one cannot be read.
  const count_t highest = std::max<count_t>(1, *std::max_element(per_day.begin(), per_day.end()));
  uint64_t total = 0;
  for (const count_t n : per_day) total += n;
  // 30 days give 30 * 14 + 2 * 4 = 428 units. html_top_page works out the same width for its pixel
  // limits, so both change together.
  const int width = static_cast<int>(per_day.size()) * slot + 2 * side;
  const civil_date first = date_of_day(days.first_day());
  const civil_date last = date_of_day(days.first_day() + static_cast<int64_t>(per_day.size()) - 1);

  out += "<section>\n<h2 id=\"per-day\">Downloads per day</h2>\n<p class=\"note\">";
  append_number(out, total);
  out += total == 1 ? " download" : " downloads";
  out += " in the last ";
  append_number(out, per_day.size());
  out += per_day.size() == 1 ? " day" : " days";
  out += "; Saturdays and Sundays in a softer shade.</p>\n<div class=\"chart\">\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
  append_number(out, static_cast<uint64_t>(width));
  out += ' ';
  append_number(out, chart_height);
  out += "\" role=\"img\" aria-labelledby=\"chart-title\">\n<title id=\"chart-title\">Downloads per day from ";
  append_date(out, first);
  out += " to ";
  append_date(out, last);
  out += "</title>\n";
  char text[512];
  for (size_t i = 0; i < per_day.size(); ++i) {
    const civil_date d = date_of_day(days.first_day() + static_cast<int64_t>(i));
    const count_t n = per_day[i];
    // The first bar starts at 4 + 0 + 2 = 6 with its middle at 11, the second at 20 with its
    // middle at 25.
    const int x = side + static_cast<int>(i) * slot + (slot - bar_width) / 2;
    // Widened to 64 bits before the multiplication, so a 32-bit count cannot overflow it. Rounds
    // down: with a highest count of 10, a day of 3 gets 36 units, and with 1000 a day of 8 gets
    // none but still has its number.
    const int height = static_cast<int>(static_cast<uint64_t>(n) * plot_height / highest);
    const int middle = x + bar_width / 2;
    out += d.weekday == 0 || d.weekday == 6 ? "<g class=\"weekend\">" : "<g>";
    out += "<title>";
    append_date(out, d);
    out += ": ";
    append_number(out, n);
    out += n == 1 ? " download" : " downloads";
    std::snprintf(text, sizeof text, "</title><rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>", x,
                  axis_y - height, bar_width, height);
    out += text;
    // A count of up to two digits stands above its bar; a wider one is
    // written upwards, a slot being narrow.
    if (n < 100) {
      std::snprintf(text, sizeof text, "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">%u</text>", middle,
                    axis_y - height - 3, static_cast<unsigned>(n));
    } else {
      // Moved to its place first and then turned, so the number reads upwards from just above the
      // bar; the 4 units set its baseline right of the middle, so that the digits stand about
      // centred over it. Over the highest bar it starts at 156 - 120 - 3 = 33, within count_room.
      std::snprintf(text, sizeof text,
                    "<text transform=\"translate(%d %d) rotate(-90)\">%llu</text>", middle + 4,
                    axis_y - height - 3, static_cast<unsigned long long>(n));
    }
    out += text;
    // The day of the month under each bar, the month's name under its first
    // day and under the first bar.
    std::snprintf(text, sizeof text, "<text class=\"date\" x=\"%d\" y=\"%d\" text-anchor=\"middle\">%d</text>",
                  middle, axis_y + 13, d.day);
    out += text;
    // A window that opens on 15 December shows Dec under that bar and Jan under 1 January.
    if (i == 0 || d.day == 1) {
      std::snprintf(text, sizeof text, "<text class=\"month\" x=\"%d\" y=\"%d\">%s</text>", x - 1,
                    axis_y + 27, month_abbreviations[d.month - 1].data());
      out += text;
    }
    out += "</g>\n";
  }
  std::snprintf(text, sizeof text, "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\"/>\n", side, axis_y,
                width - side, axis_y);
  out += text;
  out += "</svg>\n</div>\n</section>\n";
}

void append_week_top(std::string& out, const top_table& topfiles, const download_days& days) {
  out += "<section>\n<h2 id=\"week\">Most downloaded in the last seven days</h2>\n";
  std::vector<named_count> week = days.week_ranking();
  // Removed before the cut to ten, so names further down move up into the free places. The chart's
  // counts are not filtered in this way.
  std::erase_if(week, [&](const named_count& c) { return topfiles.ignored_names().ignores(c.name); });
  if (week.size() > week_top_size) week.resize(week_top_size);
  // Also the case when every file downloaded in the week is an ignored one.
  if (week.empty()) {
    out += "<p class=\"note\">No downloads in the last seven days.</p>\n</section>\n";
    return;
  }
  out += "<table class=\"week\" aria-labelledby=\"week\">\n<thead><tr><th class=\"rank\" scope=\"col\">#</th>"
         "<th class=\"count\" scope=\"col\">Count</th><th scope=\"col\">File</th></tr></thead>\n<tbody>\n";
  for (size_t x = 0; x < week.size(); ++x) {
    out += "<tr>";
    append_number_cell(out, "rank", x + 1);
    append_number_cell(out, "count", week[x].count);
    append_cell(out, "name", week[x].name);
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n</section>\n";
}

}  // namespace

std::string html_top_page(const settings& cfg, const top_table& topfiles, calendar_time run_time,
                          const download_days* days) {
  std::string page;
  // An estimate to save reallocations; a longer page grows past it.
  page.reserve(page_style.size() + 2048 + filled_rows(topfiles) * 200 +
               (days != nullptr ? days->per_day().size() * 400 : 0));
  page += page_head;
  page += "<title>";
  // A page's title may not be empty.
  append_html_text(page, cfg.top_title.empty() ? std::string_view("Top Downloads") : cfg.top_title);
  page += "</title>\n<style>\n";
  page += page_style;
  if (days != nullptr) {
    // The chart's width in pixels stays between its narrowest and widest
    // readable scales.
    const double units = static_cast<double>(days->per_day().size() * slot + 2 * side);
    char rule[96];
    // For 30 days, 428 units give a min-width of 364px and a max-width of 685px. The rule follows
    // page_style, whose width:100% works between these limits.
    std::snprintf(rule, sizeof rule, ".chart svg{min-width:%.0fpx;max-width:%.0fpx}\n",
                  units * narrowest_scale, units * widest_scale);
    page += rule;
  }
  page += "</style>\n</head>\n<body>\n<main>\n<header>\n<h1>";
  append_html_text(page, cfg.top_title);
  const tm_record t = local_breakdown(run_time);
  char when[64];
  // The form a datetime attribute takes for a local time, without a zone. tm_year counts from 1900
  // and tm_mon from 0: 126 and 11 become 2026-12.
  std::snprintf(when, sizeof when, "%04d-%02d-%02dT%02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  page += "</h1>\n<p class=\"run\">Counted on <time datetime=\"";
  page += when;
  page += "\">";
  page += time_text(run_time);
  page += "</time></p>\n</header>\n";
  append_top_list(page, cfg, topfiles);
  if (days != nullptr) {
    append_chart(page, *days);
    append_week_top(page, topfiles, *days);
  }
  page += "<footer>Written by TALLIER 1.0</footer>\n</main>\n</body>\n</html>\n";
  return page;
}

}  // namespace tallier

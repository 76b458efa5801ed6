// The top list in ANSI colour: its exact bytes, its columns and its width.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "top/top_ansi.h"

namespace tallier {
namespace {

// The text a terminal shows: every escape sequence taken out.
std::string visible(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      // The search finds the letter that ends the sequence and the loop's own step passes it: for
      // ESC [ 0 m at index 0 it starts at 2, finds m at 3, and reading goes on at 4. An unfinished
      // sequence drops the rest of the text.
      i = text.find_first_of("ABCDHJKfmsu", i + 2);
      if (i == std::string::npos) break;
      continue;
    }
    out += text[i];
  }
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline gives no extra empty line after a final newline, so the size of the result is the
  // number of lines ended.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ansi_top_text, exact_bytes_of_a_short_list) {
  settings cfg;
  cfg.top_title = "Top";
  // Three places for two offers leave the list unfilled, which brings in the "not enough" line.
  top_table t(3);
  t.offer("FOO.ZIP", "UTILS", "A handy tool", 42);
  t.offer("BAR.ARJ", "GAMES", "Space game", 7);
  t.sort_for_report();
  const std::string rule(79, '\xC4');
  // The title is centred in 79 columns: 38 + 3 + 38. The closing sentence says 'Top Downloads'
  // whatever title is set.
  EXPECT_EQ(ansi_top_text(cfg, t),
            "\x1b[0m\n"
            "\x1b[0;1;37;44m" + std::string(38, ' ') + "Top" + std::string(38, ' ') + "\x1b[0m\n"
            "\n"
            "\x1b[0;36m #   Count  File          Area   Description\n"
            "\x1b[0;34m" + rule + "\n"
            "\x1b[0;1;37m 1.  \x1b[0;1;33m   42  \x1b[0;1;32mFOO.ZIP       \x1b[0;36mUTILS"
            "  \x1b[0;37mA handy tool\n"
            "\x1b[0;1;37m 2.  \x1b[0;1;33m    7  \x1b[0;1;32mBAR.ARJ       \x1b[0;36mGAMES"
            "  \x1b[0;37mSpace game\n"
            "\n"
            "\x1b[0;37mThere are not enough 'Top Downloads' currently to fill this list.\n"
            "\x1b[0m\n");
}

TEST(ansi_top_text, columns_line_up_within_79_columns) {
  const struct {
    const char* what;
    bool area;
    bool description;
    // Counted from 0: 5 for the place, 10 for the widest count, 2 blanks, 12 for the name and 2
    // blanks make 31. An area cut to 16 and 2 more blanks make 49.
    size_t description_column;  // 0 when not shown
  } cases[] = {
      {"area and description", true, true, 49},
      {"description only", false, true, 31},
      {"area only", true, false, 0},
      {"neither", false, false, 0},
  };
  for (const auto& c : cases) {
    settings cfg;
    cfg.top_shows_area = c.area;
    cfg.top_shows_description = c.description;
    cfg.top_title = std::string(90, 'T');  // cut to the screen
    top_table t(12);
    for (unsigned i = 1; i <= 12; ++i) {
      // One count of ten digits widens the count column for every row, and being the highest it
      // also puts its file in first place.
      t.offer("FILE" + std::to_string(i) + ".ZIP", "C:\\A\\VERY\\LONG\\AREA\\PATH\\FILES.BBS",
                        std::string(65, 'd'), i == 1 ? 4000000000u : i);
    }
    t.sort_for_report();
    const std::vector<std::string> lines = lines_of(visible(ansi_top_text(cfg, t)));
    // Reset, title, empty, heading, rule, 12 entries, the closing reset.
    ASSERT_EQ(lines.size(), 18u) << c.what;
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << c.what << ": " << line;
    EXPECT_EQ(lines[1], std::string(79, 'T')) << c.what;
    // Five lines stand above the entries, so line x holds place x - 4.
    for (size_t x = 5; x < 17; ++x) {
      const std::string& line = lines[x];
      // Position, count and name stand in their columns whatever their width.
      EXPECT_EQ(line.substr(0, 5), (x - 4 < 10 ? " " : "") + std::to_string(x - 4) + ".  ") << c.what;
      // The ten-digit count fills columns 5 to 14, so even in its row column 16 must be a blank
      // before the name.
      EXPECT_EQ(line[16], ' ') << c.what;
      EXPECT_EQ(line.substr(17, 4), "FILE") << c.what;
      if (c.description_column != 0) {
        // Taking the line from two columns early to its end checks the gap and the cut together:
        // of 65 letters, 30 fit from column 49 and 48 from column 31.
        EXPECT_EQ(line.substr(c.description_column - 2), "  " + std::string(79 - c.description_column, 'd'))
            << c.what;
      } else {
        // Names and areas here are all capitals, so a small d could only come from a description.
        EXPECT_EQ(line.find('d'), std::string::npos) << c.what;
      }
      // These are the first 16 characters of the area, as much of it as the column holds.
      EXPECT_EQ(line.find("C:\\A\\VERY\\LONG\\A") != std::string::npos, c.area) << c.what;
    }
    EXPECT_EQ(lines[5].substr(5, 10), "4000000000") << c.what;
  }
}

TEST(ansi_top_text, control_characters_shown_as_blanks) {
  settings cfg;
  cfg.top_title = "Top\x1b[2J";
  top_table t(1);
  t.offer("FOO.ZIP", "UT\x07ILS", "Space\x1b[31m game\x7F", 3);
  const std::string text = ansi_top_text(cfg, t);
  // Only the program's own colour codes: each ESC opens an SGR it wrote.
  for (size_t at = text.find('\x1b'); at != std::string::npos; at = text.find('\x1b', at + 1)) {
    // The program's codes all begin with a 0 parameter, while those planted in the title and
    // description begin with 2 and 31, so one let through would show here.
    EXPECT_EQ(text.substr(at, 3), "\x1b[0") << at;
  }
  // Only the ESC turns into a blank; the printable rest of the sequence stays as text.
  EXPECT_NE(text.find("Top [2J"), std::string::npos);
  EXPECT_NE(text.find("UT ILS"), std::string::npos);
  // The DEL at the end becomes a blank too, and is not trimmed before the newline.
  EXPECT_NE(text.find("Space [31m game \n"), std::string::npos);
  EXPECT_EQ(text.find('\x07'), std::string::npos);
  // A full table: no "not enough" line.
  EXPECT_EQ(text.find("There are not enough"), std::string::npos);
}

TEST(ansi_top_text, empty_table) {
  settings cfg;
  top_table t(10);
  // No title is set, so the default of 13 characters is centred as 33 + 13 + 33. Without entries
  // the heading and rule are left out, and the resets at either end show as empty lines.
  EXPECT_EQ(visible(ansi_top_text(cfg, t)),
            "\n" + std::string(33, ' ') + "Top Downloads" + std::string(33, ' ') +
                "\n\n\nThere are not enough 'Top Downloads' currently to fill this list.\n\n");
}

}  // namespace
}  // namespace tallier

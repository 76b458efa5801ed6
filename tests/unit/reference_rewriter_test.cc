// The line rewriter against the plain reference of tests/support: on lines
// made by hand for each rule, and on random lines of the characters that
// matter, under every form of the settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "listing/line_rewriter.h"
#include "reference_rewriter.h"

namespace tallier {
namespace {

using download_list = std::vector<std::pair<std::string, count_t>>;

// The settings a listing line depends on, in a few forms each.
struct setting_form {
  // Heads the report of a line that differs, so a failure tells which form it came from.
  const char* what;
  bool dates = true;       // skip_file_dates
  bool directives = true;  // honour_directives
  uint16_t column = 0;
  count_format count{};
  // The opening and closing characters searched for are given in the same order, so that "([{<"
  // goes with ")]}>" place by place. They are separate from the brackets written below, which lets
  // a form search for one kind and write another.
  const char* search_open = "<[";
  const char* search_close = ">]";
  const char* open = "<";
  const char* close = "> ";
};

// Each row fills the members in the order they are declared, and those it leaves out keep their
// defaults: "insert column 40" sets dates to false, directives to true and column to 40, and keeps
// the count format and the brackets. Swapping the two flags in the struct would still compile but
// change what the rows test.
const setting_form forms[] = {
    {"defaults"},
    {"-nodates", false},
    {"directives not skipped", true, false},
    {"-nodates, directives not skipped", false, false},
    {"insert column 1", true, true, 1},
    {"insert column 16", true, true, 16},
    {"insert column 40", false, true, 40},
    {"four zero-filled digits", true, true, 0, {4, true}},
    {"three digits", false, true, 0, {3, false}},
    {"round brackets searched", true, true, 0, {}, "(", ")", "(", ") "},
    {"brackets written not searched", true, true, 0, {}, "<[", ">]", "(", ") "},
    {"one closing character", true, true, 0, {}, "<[", ">]", "[", "]"},
    {"four pairs", true, true, 0, {2, false}, "([{<", ")]}>", "{", "} "},
};

// Starts from the default settings, so whatever a form doesn't cover stays at its default. A
// member added to setting_form has no effect until it is copied here.
settings settings_of(const setting_form& f) {
  settings cfg;
  cfg.skip_file_dates = f.dates;
  cfg.honour_directives = f.directives;
  cfg.insert_column = f.column;
  cfg.count_form = f.count;
  cfg.search_open = f.search_open;
  cfg.search_close = f.search_close;
  cfg.open_bracket = f.open;
  cfg.close_bracket = f.close;
  return cfg;
}

// The downloads of the run: names in two spellings, one at the highest
// count.
const download_list downloads = {{"EDITOR.ZIP", 3}, {"editor.zip", 1}, {"GAMES12.ZIP", 2},
                                 {"A.B", 1}, {"BIG.ZIP", 4294967290u}};

// Compares the two rewriters on one line; an empty text when they agree.
std::string differences(const setting_form& form, const std::string& line) {
  // Settings, table, offers and state are all made anew for each line, so no result can depend on
  // a line compared earlier.
  const settings cfg = settings_of(form);
  download_table table(100);
  for (const auto& [name, times] : downloads) {
    // The cap keeps BIG.ZIP from needing 4294967290 calls; EDITOR.ZIP still gets three and
    // editor.zip one.
    for (count_t i = 0; i < std::min<count_t>(times, 5); ++i) table.count_download(name);
  }
  // The table counts one download at a time: BIG.ZIP as five.
  download_list counted = downloads;
  // Must be the same cap as in the loop above, or the reference would work from other counts than
  // the table holds.
  for (auto& [name, times] : counted) times = std::min<count_t>(times, 5);

  line_rewriter rewriter(cfg);
  top_offers offers;
  listing_state state;
  std::string out;
  rewriter.rewrite_line(line, out, table, offers, state);
  // The reference gets the plain list of names and counts, not the table, so the table's lookup is
  // checked along with the rewriting.
  const reference_result want = reference_rewrite(cfg, line, counted);

  // Differences are gathered rather than returned at the first, so one report shows line, hits and
  // offer together.
  std::string found;
  if (out != want.line) found += "  line: [" + out + "], the reference [" + want.line + "]\n";
  // The state began fresh, so one line leaves either no hit or one.
  if (state.hits != (want.hit ? 1u : 0u)) found += "  hits " + std::to_string(state.hits) + "\n";
  if (offers.size() != (want.offered ? 1u : 0u)) {
    found += "  offers " + std::to_string(offers.size()) + "\n";
  } else if (want.offered) {
    // Reached only when exactly one offer is held and one is wanted, so both sides can be read.
    const auto& got = offers[0];
    // The reference gives the description uncut, so it is cut to the width of the offers before
    // comparing.
    const std::string description = want.offered->description.substr(0, top_description_width);
    if (got.name != want.offered->name || got.description != description || got.count != want.offered->count) {
      found += "  offer [" + std::string(got.name) + "|" + std::string(got.description) + "|" +
               std::to_string(got.count) + "], the reference [" + want.offered->name + "|" + description +
               "|" + std::to_string(want.offered->count) + "]\n";
    }
  }
  return found.empty() ? found : std::string(form.what) + ": [" + line + "]\n" + found;
}

TEST(reference_rewriter, hand_made_lines_under_every_form_of_the_settings) {
  // Long enough to bring lines near the limit: "EDITOR.ZIP <12> " is 16 characters, and with 238
  // more the line has 254.
  const std::string long_text(240, 'x');
  const std::vector<std::string> lines = {
      "", "AB Cd", "AB Cde", "EDITOR.ZIP   Full-screen text editor", "EDITOR.ZIP   <12> Full-screen text editor",
      "GAMES12.ZIP  12-01-93  Collection of games", "UTILS.ARJ  Disk utilities", " continued description",
      "=== New uploads ===", "UTILS.ARJ  Disk utilities [needs 386]", "UTILS.ARJ  /b Disk utilities",
      "--- New uploads", "\tEDITOR.ZIP Full", "\x82" "DITOR.ZIP Full", "\x7F" "DITOR.ZIP Full", "\"E.ZIP Full",
      ",E.ZIP Full", "<E.ZIP Full", ">E.ZIP Full", "\\E.ZIP Full", "|E.ZIP Full", "ABCDEFGH.ZIP Desc",
      "ABCDEFGHI.ZIP Desc", "A Description", "A.B Description", "EDITOR.ZIP", "EDITOR.ZIP\tFull-screen",
      "AB\tC Desc", "EDITOR.ZIP  12345 <7>", "EDITOR.ZIP    ", "editor.zip   Full", "EDITOR.ZIP   \x82t text",
      std::string("EDITOR.ZIP \0 Full", 17), "EDITOR.ZIP 12 /", "EDITOR.ZIP   /bFull text",
      "UTILS.ARJ  /b 12-01-93 Disk", "EDITOR.ZIP   < 12 > Full", "EDITOR.ZIP   [12> Full", "EDITOR.ZIP   <12] Full",
      "EDITOR.ZIP   <> Full", "EDITOR.ZIP   <  > Full", "EDITOR.ZIP   <1 2> Full", "EDITOR.ZIP   <-1> Full",
      "EDITOR.ZIP   <a1> Full", "EDITOR.ZIP   Full <12>", "EDITOR.ZIP   [12]Full-screen", "EDITOR.ZIP   <12>\tFull",
      "EDITOR.ZIP   Text -> see <4>", "UTILS.ARJ  <7> Disk utilities", "UTILS.ARJ  <99999999999> Disk",
      "BIG.ZIP <4294967294> Disk", "EDITOR.ZIP   (3) Full", "EDITOR.ZIP   (12) Full <4>", "GAME.ZIP  [Win] Fun game",
      "GAME.ZIP  [<2> Win] Fun game", "GAME.ZIP  <<2> NEW> Fun game", "GAME.ZIP  <a> <2> Fun game",
      "GAME.ZIP  -> <2> Fun", "GAME.ZIP  {Win} {7} Fun", "GAME.ZIP  [7]", "GAME.ZIP  <7>", "<3> EDITOR.ZIP   Full",
      "EDITOR.ZIP   Fu<3> ll-screen", "EDITOR.ZIP " + long_text, "EDITOR.ZIP <12> " + long_text.substr(0, 238),
      "EDITOR.ZIP " + long_text.substr(0, 230) + " Word", "EDITOR.ZIP " + long_text.substr(0, 236) + "<5> end",
  };
  for (const setting_form& form : forms) {
    for (const std::string& line : lines) {
      // Keeps a line added later within the length that the random lines are also held to.
      ASSERT_LE(line.size(), max_entry_line);
      // Goes on after a difference, so one run shows every form and line that disagree.
      EXPECT_EQ(differences(form, line), "");
    }
  }
}

TEST(reference_rewriter, random_lines_under_every_form_of_the_settings) {
  // Names that were downloaded and others, then the characters that the
  // rules look at: blanks, white space, digits, letters, slashes, brackets
  // of every set, the reserved ones and a high byte.
  const std::vector<std::string> starts = {"EDITOR.ZIP ", "editor.zip  ", "A.B ", "BIG.ZIP ", "OTHER.ARJ ",
                                           "X ", "ABCDEFGHIJKLM ", "=", "<", ""};
  // Blanks, slashes and hyphens stand here more than once so that they are drawn more often.
  const std::string chars = "   \t\r\f19 0aZ//<>[](){}--\x82.";
  // A fixed seed gives the same lines on every run, so a failure can be repeated. It runs on from
  // form to form, so each form meets different lines.
  uint32_t seed = 22;
  // The upper 16 bits are used because the low bits of such a generator repeat after few steps,
  // which would show in remainders as small as 8.
  auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (const setting_form& form : forms) {
    for (int round = 0; round < 4000; ++round) {
      // The start is filled up to the drawn length, about two thirds with 'd' and the rest from
      // chars: "EDITOR.ZIP " with a draw of 25 becomes 36 characters.
      std::string line = starts[next() % starts.size()];
      // Mostly short lines, some up to the limit.
      const size_t length = next() % 8 == 0 ? max_entry_line - next() % 20 : line.size() + next() % 40;
      while (line.size() < length) line += next() % 3 == 0 ? chars[next() % chars.size()] : 'd';
      line.resize(std::min(line.size(), max_entry_line));
      const std::string found = differences(form, line);
      // Stops at the first difference, since one broken rule could otherwise report thousands of
      // random lines.
      ASSERT_EQ(found, "");
    }
  }
}

}  // namespace
}  // namespace tallier

// Taking the count fields out of listing lines again: every field a run
// would read goes, the rest of the line stays as a run leaves it.
#include <gtest/gtest.h>

#include <functional>

#include "listing/line_rewriter.h"

namespace tallier {
namespace {

// Checks strip_count_fields in two ways. The table gives lines with and without count fields and
// compares both the remaining text and the number of fields removed. The second test lets
// rewrite_line add a field and expects stripping to restore the original line. In both, the
// settings are filled in before the line_rewriter is built from them, because they decide where a
// field is looked for.
TEST(strip_count_fields, table) {
  // Clears the same setting as the NODATES keyword. The field is then found after the date instead
  // of before it.
  const auto nodates = [](settings& cfg) { cfg.skip_file_dates = false; };
  const auto defaults = [](settings&) {};
  const struct {
    const char* what;
    std::function<void(settings&)> config;
    std::string in;
    std::string out;
    // Fields taken out, not characters: three stacked fields count as 3, and an untouched line as
    // 0.
    size_t removed;
  } cases[] = {
      {"a field and its blank", defaults, "EDITOR.ZIP   <12> Full-screen text editor",
       "EDITOR.ZIP   Full-screen text editor", 1},
      {"a character after the bracket stays", defaults, "EDITOR.ZIP   [12]Full", "EDITOR.ZIP   Full", 1},
      {"a tab after the bracket stays", defaults, "EDITOR.ZIP   <12>\tFull", "EDITOR.ZIP   \tFull", 1},
      {"an empty field", defaults, "EDITOR.ZIP   < > Full", "EDITOR.ZIP   Full", 1},
      {"a field behind other brackets", defaults, "UTILS.ARJ  [<3> Win] tool", "UTILS.ARJ  [Win] tool", 1},
      {"fields stacked in one place", defaults, "FOO.ZIP <3> [0] <7> Desc", "FOO.ZIP Desc", 3},
      {"a bracket later in the description stays", defaults, "FOO.ZIP <5> Volume [2] of set",
       "FOO.ZIP Volume [2] of set", 1},
      {"a field at the end of the line", defaults, "FOO.ZIP Desc <3>", "FOO.ZIP Desc ", 1},
      {"a field before the date", nodates, "GAMES12.ZIP  <2> 12-01-93  Collection",
       "GAMES12.ZIP  12-01-93  Collection", 1},
      {"a field after the date, with -nodates", nodates, "GAMES12.ZIP  12-01-93  <2> Collection",
       "GAMES12.ZIP  12-01-93  Collection", 1},
      {"no field", defaults, "UTILS.ARJ  Disk utilities", "UTILS.ARJ  Disk utilities", 0},
      {"brackets around text", defaults, "UTILS.ARJ  Disk utilities [needs 386]",
       "UTILS.ARJ  Disk utilities [needs 386]", 0},
      {"a continuation line", defaults, " continued <3> text", " continued <3> text", 0},
      {"a heading", defaults, "=== <3> New ===", "=== <3> New ===", 0},
      {"no letter after the name", defaults, "FOO.ZIP  <3> 1234", "FOO.ZIP  <3> 1234", 0},
      {"a name of 13 characters", defaults, "THIRTEENCHARS <3> X", "THIRTEENCHARS <3> X", 0},
  };
  for (const auto& c : cases) {
    settings cfg;
    c.config(cfg);
    line_rewriter rewriter(cfg);
    std::string out;
    EXPECT_EQ(rewriter.strip_count_fields(c.in, out), c.removed) << c.what;
    EXPECT_EQ(out, c.out) << c.what;
  }
}

// A line that never had a field comes back as it was, whatever field a run
// gave it and in whatever form the count was written.
TEST(strip_count_fields, undoes_a_rewrite) {
  // None of these lines holds a count field, though one has brackets around text and another an
  // arrow, which stripping must leave alone.
  const std::string lines[] = {
      "EDITOR.ZIP   Full-screen text editor",
      "GAMES12.ZIP  12-01-93  Collection of games",
      "UTILS.ARJ  /b Disk utilities",
      "UTILS.ARJ  Disk utilities [needs 386]",
      "UTILS.ARJ  Disk utilities -> v2",
  };
  // The defaults, then a field after the date, a count padded with zeros to four digits, square
  // brackets, and a fixed insert column.
  const std::function<void(settings&)> setups[] = {
      [](settings&) {},
      [](settings& cfg) { cfg.skip_file_dates = false; },
      [](settings& cfg) {
        cfg.count_form = {4, true};
      },
      [](settings& cfg) {
        cfg.open_bracket = '[';  // a character: GCC 12 at -O3 misreads the one-byte copy
        cfg.close_bracket = "] ";
      },
      [](settings& cfg) { cfg.insert_column = 14; },
  };
  download_table dlfiles(10);
  // Only this file has a download. The other lines must gain a field all the same, as the check
  // after the rewrite demands.
  dlfiles.count_download("EDITOR.ZIP");
  for (size_t s = 0; s < std::size(setups); ++s) {
    settings cfg;
    setups[s](cfg);
    // One rewriter does both the adding and the stripping, so both work under the same brackets,
    // date handling and column.
    line_rewriter rewriter(cfg);
    top_offers topfiles;
    // Fresh for each setup but carried from line to line within it, as the lines stand for one
    // listing.
    listing_state state;
    for (const std::string& line : lines) {
      std::string counted, stripped;
      rewriter.rewrite_line(line, counted, dlfiles, topfiles, state);
      // A line left unchanged would make the comparison with the original meaningless, so the test
      // stops here.
      ASSERT_NE(counted, line) << s << ": " << line;
      // Exactly one field must go: a result of 2 would mean that text of the description was taken
      // for a count.
      EXPECT_EQ(rewriter.strip_count_fields(counted, stripped), 1u) << s << ": " << counted;
      EXPECT_EQ(stripped, line) << s << ": " << counted;
    }
  }
}

}  // namespace
}  // namespace tallier

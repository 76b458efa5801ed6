// --quiet: a run that went well prints nothing; one with trouble prints its
// warning and error lines alone, on standard error; the exit status and
// what the run does are those of the same run without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board.h"
#include "snapshot.h"

namespace e2e {
namespace {

// A board counted before: one area, a status file from the day before and
// one new download of EDITOR.ZIP.
void write_counted_board(const scratch_dir& dir) {
  write_one_area_board(dir, dl_line("05 Oct 09:41:07", "C:\\FILES\\EDITOR.ZIP") + "\n",
                       "EDITOR.ZIP   <4> Full-screen text editor\n");
  dir.write("TALLIER.CFG", dos("AREAFILE C:\\MAX\\AREA.DAT\n"));
  dir.write("TALLIER.DAT", status_text("9 4 126", "23 0 0", "0 0 0", "0 0 0"));
}

// The lines of standard output that are warnings ("* ").
std::string warnings_of(const std::string& out) {
  std::string warnings;
  for (size_t start = 0; start < out.size();) {
    const size_t end = std::min(out.find('\n', start), out.size() - 1) + 1;
    if (out.compare(start, 2, "* ") == 0) warnings += out.substr(start, end - start);
    start = end;
  }
  return warnings;
}

// A text of a run on the board in `dir`, with the board's host path as
// "<board>", so that the texts of two boards can be compared.
std::string on_any_board(std::string text, const scratch_dir& dir) {
  for (size_t at = 0; (at = text.find(dir.path(), at)) != std::string::npos;) {
    text.replace(at, dir.path().size(), "<board>");
  }
  return text;
}

tree_snapshot on_any_board(tree_snapshot tree, const scratch_dir& dir) {
  for (auto& [name, what] : tree) what = on_any_board(what, dir);
  return tree;
}

struct quiet_case {
  const char* name;
  void (*change)(const scratch_dir& dir);  // what sets the board apart
  std::vector<std::string> args;
  int exit_code;
  bool silent;  // nothing went wrong: the quiet run prints nothing at all
};

class quiet_run : public testing::TestWithParam<quiet_case> {};

TEST_P(quiet_run, prints_only_what_went_wrong_and_does_the_same) {
  const quiet_case& c = GetParam();
  scratch_dir loud, quiet;
  for (const scratch_dir* dir : {&loud, &quiet}) {
    write_counted_board(*dir);
    c.change(*dir);
  }
  const run_result expected = run_tallier(loud.path(), c.args);
  std::vector<std::string> args = c.args;
  args.insert(args.begin(), "--quiet");
  const run_result r = run_tallier(quiet.path(), args);

  EXPECT_EQ(expected.exit_code, c.exit_code) << expected.err;
  EXPECT_EQ(r.exit_code, expected.exit_code);
  EXPECT_EQ(r.out, "");
  // The warnings that the report puts on standard output come first in
  // these runs, before any error line.
  EXPECT_EQ(on_any_board(r.err, quiet), on_any_board(warnings_of(expected.out) + expected.err, loud));
  EXPECT_EQ(c.silent, r.err.empty()) << r.err;
  // The board ends the same.
  EXPECT_EQ(on_any_board(snapshot_of(quiet.path()), quiet), on_any_board(snapshot_of(loud.path()), loud));
}

INSTANTIATE_TEST_SUITE_P(
    all, quiet_run,
    testing::Values(
        quiet_case{"clean", [](const scratch_dir&) {}, {}, 0, true},
        // The backup's name is taken by a directory: the listing cannot be
        // rewritten and its count is owed.
        quiet_case{"listing_cannot_be_written",
                   [](const scratch_dir& dir) { std::filesystem::create_directory(dir.at("FILES/FILES.BAK")); },
                   {},
                   2,
                   false},
        quiet_case{"no_configuration_file",
                   [](const scratch_dir& dir) { std::filesystem::remove(dir.at("TALLIER.CFG")); },
                   {"-aC:\\MAX\\AREA.DAT"},
                   0,
                   false},
        quiet_case{"no_user_log", [](const scratch_dir& dir) { std::filesystem::remove(dir.at("MAX/MAX.LOG")); },
                   {},
                   1,
                   false}),
    [](const testing::TestParamInfo<quiet_case>& info) { return std::string(info.param.name); });

// The usage text is what a help switch asks for: --quiet does not hide it.
TEST(quiet_run, still_shows_the_usage_text) {
  scratch_dir dir;
  const run_result usage = run_tallier(dir.path(), {"-h"});
  const run_result quiet = run_tallier(dir.path(), {"--quiet", "-h"});
  EXPECT_EQ(quiet.exit_code, 1);
  EXPECT_EQ(quiet.out, usage.out);
  EXPECT_TRUE(contains(quiet.out, "Usage:\n"));
}

}  // namespace
}  // namespace e2e

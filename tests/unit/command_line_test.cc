// The switches: prefix matching, values, held-aside values and precedence.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "console_capture.h"
#include "run/command_line.h"

namespace tallier {
namespace {

struct parsed {
  settings s;
  held_switches held;
  switch_outcome outcome = switch_outcome::run;
};

parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "tallier");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  parsed p;
  p.outcome = read_switches(static_cast<int>(argv.size()), argv.data(), p.s, p.held);
  return p;
}

TEST(switches, prefixes_values_and_cases) {
  parsed p = parse({"-LC:\\MAX\\X.LOG", "-Afoo.dat", "-cMY.CFG", "-oTOP.TXT", "-nologs", "-noupdatex",
                    "-NODATES", "-nomailerz", "-test", "-no", "-x", "plain"});
  EXPECT_EQ(p.outcome, switch_outcome::run);
  EXPECT_EQ(p.held.unknown, (std::vector<std::string>{"-no", "-x", "plain"}));
  EXPECT_FALSE(p.s.strip_counts);
  EXPECT_EQ(p.s.user_log, "C:\\MAX\\X.LOG");
  EXPECT_EQ(p.s.area_file, "foo.dat");
  EXPECT_TRUE(p.s.walk_area_file);
  EXPECT_TRUE(p.s.config_named);
  EXPECT_EQ(p.s.config_file, "MY.CFG");
  ASSERT_TRUE(p.held.top_report.has_value());
  EXPECT_EQ(*p.held.top_report, "TOP.TXT");
  EXPECT_EQ(p.s.top_report, "TOPLIST.TXT");  // held aside until after the file
  EXPECT_TRUE(p.s.skip_user_log);
  EXPECT_TRUE(p.s.no_update);
  EXPECT_TRUE(p.held.no_dates);
  EXPECT_TRUE(p.s.skip_file_dates);
  EXPECT_TRUE(p.held.no_mailer);
  EXPECT_TRUE(p.s.test_mode);
}

TEST(switches, missing_values_and_long_paths) {
  parsed p = parse({"-l", "-o", "-d", "-c", "-a" + std::string(100, 'p')});
  EXPECT_EQ(p.s.user_log, "");
  ASSERT_TRUE(p.held.top_report.has_value());
  EXPECT_EQ(*p.held.top_report, "");
  EXPECT_EQ(p.s.included, std::vector<std::string>{""});
  EXPECT_TRUE(p.s.listings_named());
  EXPECT_EQ(p.s.config_file, "");
  EXPECT_EQ(p.s.area_file, std::string(79, 'p'));
}

// A value switch given alone takes the next argument unless it begins
// with "-" or "/", which is a switch of its own.
TEST(switches, a_value_after_a_blank) {
  const struct {
    std::vector<std::string> args;
    std::string user_log, config_file;
    std::vector<std::string> included, unknown;
    int column;
  } rows[] = {
      {{"-l", "X.LOG", "-c", "B.CFG"}, "X.LOG", "B.CFG", {}, {}, 0},
      {{"-d", "FILES.BBS", "-d", "C:\\A.BBS"}, "\\MAX\\MAX.LOG", "TALLIER.CFG", {"FILES.BBS", "C:\\A.BBS"}, {}, 0},
      {{"-i", "14", "extra"}, "\\MAX\\MAX.LOG", "TALLIER.CFG", {}, {"extra"}, 14},
      {{"-l", "-nolog"}, "", "TALLIER.CFG", {}, {}, 0},
      {{"-l", "/MAX/MAX.LOG"}, "", "TALLIER.CFG", {}, {"/MAX/MAX.LOG"}, 0},
      {{"-lA.LOG", "B.LOG"}, "A.LOG", "TALLIER.CFG", {}, {"B.LOG"}, 0},
      {{"-c"}, "\\MAX\\MAX.LOG", "", {}, {}, 0},
  };
  for (const auto& r : rows) {
    parsed p = parse(r.args);
    EXPECT_EQ(p.s.user_log, r.user_log) << r.args.front();
    EXPECT_EQ(p.s.config_file, r.config_file) << r.args.front();
    EXPECT_EQ(p.s.included, r.included) << r.args.front();
    EXPECT_EQ(p.held.unknown, r.unknown) << r.args.front();
    EXPECT_EQ(p.held.insert_column, r.column) << r.args.front();
  }
  parsed a = parse({"-a", "C:\\MAX\\AREA.DAT", "-o", "TOP.TXT"});
  EXPECT_EQ(a.s.area_file, "C:\\MAX\\AREA.DAT");
  ASSERT_TRUE(a.held.top_report.has_value());
  EXPECT_EQ(*a.held.top_report, "TOP.TXT");
}

// Blanks and tabs after a path belong to no DOS name.
TEST(switches, path_values_lose_trailing_blanks) {
  parsed p = parse({"-lX.LOG \t", "-d", "FILES.BBS  ", "-c B.CFG\t"});
  EXPECT_EQ(p.s.user_log, "X.LOG");
  EXPECT_EQ(p.s.included, std::vector<std::string>{"FILES.BBS"});
  EXPECT_EQ(p.s.config_file, " B.CFG");
}

TEST(switches, include_list_keeps_fifty_in_order) {
  std::vector<std::string> args;
  for (int i = 0; i < 52; ++i) args.push_back("-dL" + std::to_string(i) + ".BBS");
  parsed p = parse(args);
  ASSERT_EQ(p.s.included.size(), 50u);
  EXPECT_EQ(p.s.included.front(), "L0.BBS");
  EXPECT_EQ(p.s.included.back(), "L49.BBS");
}

TEST(switches, help_and_version_stop_the_loop) {
  const struct {
    std::string stop;
    switch_outcome outcome;
  } cases[] = {
      {"-?", switch_outcome::usage},       {"/H", switch_outcome::usage},
      {"--help", switch_outcome::help},    {"--HELP", switch_outcome::help},
      {"--version", switch_outcome::version}, {"--Version", switch_outcome::version},
  };
  for (const auto& c : cases) {
    parsed p = parse({"-lA.LOG", "-x", c.stop, "-lB.LOG", "-y"});
    EXPECT_EQ(p.outcome, c.outcome) << c.stop;
    EXPECT_EQ(p.s.user_log, "A.LOG") << c.stop;
    EXPECT_EQ(p.held.unknown, std::vector<std::string>{"-x"}) << c.stop;
  }
  // Only whole arguments: a longer one is no switch at all.
  parsed p = parse({"--helpme", "--versions", "--quiets", "-strip"});
  EXPECT_EQ(p.outcome, switch_outcome::run);
  EXPECT_EQ(p.held.unknown, (std::vector<std::string>{"--helpme", "--versions", "--quiets"}));
  EXPECT_TRUE(p.s.strip_counts);
  EXPECT_FALSE(p.held.quiet);
  EXPECT_TRUE(parse({"--QUIET"}).held.quiet);
}

// The lines of a text, without their newlines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Every switch of the table has a line of --help that names it, with the
// value it takes, and says what it does; so a switch added without a help
// line fails here. The text fits a terminal of 80 columns.
TEST(help_text, names_every_switch_of_the_table) {
  console_capture capture;
  show_help(capture.con());
  const std::vector<std::string> lines = lines_of(capture.out());
  for (const switch_entry& sw : switch_table()) {
    const std::string name = std::string(sw.text) + std::string(sw.value);
    EXPECT_GE(sw.help.size(), 5u) << name << " has no help line";
    bool found = false;
    for (const std::string& line : lines) {
      // "  <name>, <name>  <help>"
      const size_t help_at = line.rfind(sw.help);
      if (line.rfind("  ", 0) != 0 || help_at == std::string::npos || help_at + sw.help.size() != line.size()) {
        continue;
      }
      std::string names = line.substr(2, help_at - 2);
      names.erase(names.find_last_not_of(' ') + 1);
      for (size_t start = 0; start <= names.size();) {
        const size_t end = std::min(names.find(", ", start), names.size());
        found = found || names.substr(start, end - start) == name;
        start = end + 2;
      }
    }
    EXPECT_TRUE(found) << name << " is missing from:\n" << capture.out();
  }
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "Usage: tallier [switch]...") != lines.end());
}

// The switches are tested in order and the first match decides: a switch
// that begins with an earlier one compared by its first letters could never
// be given.
TEST(switch_table, every_switch_can_be_reached) {
  for (const switch_entry& sw : switch_table()) {
    EXPECT_EQ(find_switch(sw.text), &sw) << sw.text << " is taken for another switch";
  }
  EXPECT_EQ(find_switch("-no"), nullptr);
}

TEST(switches, insert_column) {
  struct row {
    std::vector<std::string> args;
    int config_column;  // INSERTCOLUMN of the file, applied between the two steps
    int result;
  } rows[] = {
      {{"-i14"}, 0, 14},
      {{"-i14"}, 20, 14},
      {{"-i0"}, 20, 20},
      {{"-ix"}, 0, 0},
      {{"-ix"}, 20, 20},
      {{"-i 7"}, 0, 7},
      {{"-i9", "-ix"}, 20, 9},      // an unreadable -i repeats the one before it
      {{"-i9", "-i0"}, 20, 20},     // a last -i0 leaves the file's column
      {{"-i-3"}, 20, 20},           // a negative column is no column
      {{"-i65536"}, 0, 0},          // nor is one beyond 16 bits
      {{"-i65535"}, 0, 65535},
      {{"-i5", "-i-3"}, 0, 5},
  };
  for (const row& r : rows) {
    parsed p = parse(r.args);
    p.s.insert_column = static_cast<uint16_t>(r.config_column);
    apply_held_switches(p.held, p.s);
    EXPECT_EQ(p.s.insert_column, r.result) << r.args.front() << " " << r.args.size();
  }
}

TEST(switches, held_values_outrank_the_file) {
  parsed p = parse({"-oA.TXT", "-nomailer", "-nodates"});
  // What the configuration file would have set:
  p.s.top_report = "B.TXT";
  p.s.mailer = mailer_type::frontdoor;
  apply_held_switches(p.held, p.s);
  EXPECT_EQ(p.s.top_report, "A.TXT");
  EXPECT_EQ(p.s.mailer, mailer_type::none);
  EXPECT_FALSE(p.s.skip_file_dates);
}

}  // namespace
}  // namespace tallier

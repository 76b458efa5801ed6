// What the roll-forward of a killed run may trust, and the mishaps around a
// run that would count a download twice or lose it: each case ends, after
// ordinary runs, with exactly the files of one clean run, or is refused with
// exit status 2 and a line that says what to do, with nothing written
// outside the board.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "area_dat.h"
#include "board_env.h"
#include "fault_env.h"
#include "harness.h"
#include "journal_sum.h"
#include "run/run.h"

namespace tallier {
namespace {

namespace fs = std::filesystem;
using e2e::dos;

const std::string util_listing = "FILES/UTIL/FILES.BBS";
const std::string games_listing = "FILES/GAMES/FILES.BBS";

std::map<std::string, std::string> board_files() {
  return {
      {"TALLIER.CFG", dos("LOGFILE C:\\MAX\\MAX.LOG\n"
                          "MAILERTYPE BINKLEY\n"
                          "MAILERFILE C:\\BINKLEY\\BINKLEY.LOG\n"
                          "AREAFILE C:\\MAX\\AREA.DAT\n"
                          "STATUSFILE C:\\TALLIER.DAT\n"
                          "TOPOUTPUT C:\\TOPLIST.TXT\n"
                          "DLLOG C:\\TALLIER.LOG\n")},
      {"MAX/AREA.DAT", e2e::area_dat({{"Utilities", "C:\\FILES\\UTIL\\", ""},
                                      {"Games", "C:\\FILES\\GAMES\\", ""}})},
      {"MAX/MAX.LOG", dos("= 05 Oct 09:41:07 MAX1 DL-Z C:\\FILES\\UTIL\\EDITOR.ZIP\n"
                          "= 06 Oct 10:00:00 MAX1 DL-Z C:\\FILES\\GAMES\\CHESS.ARJ\n"
                          "= 02 Dec 10:00:00 MAX1 DL-Z C:\\FILES\\UTIL\\EDITOR.ZIP\n"
                          "= 20 Dec 11:00:00 MAX1 DL-Z C:\\FILES\\GAMES\\CHESS.ARJ\n")},
      {"BINKLEY/BINKLEY.LOG", dos("+ 08 Oct 12:00:00 BINK Sent      C:\\FILES\\UTIL\\EDITOR.ZIP\n")},
      {util_listing, dos("=== Utilities ===\nEDITOR.ZIP   <12> Full-screen text editor\n")},
      {games_listing, dos("CHESS.ARJ  [3] Chess\nDOOM.ZIP  Doom shareware\n")},
      {"TALLIER.DAT", dos("C:\\MAX\\MAX.LOG\n0 1 90 \n1 2 3 \nC:\\BINKLEY\\BINKLEY.LOG\n0 1 90 \n"
                          "1 2 3 \n\n")},
      {"TOPLIST.TXT", dos("\nTop Downloads\n\n  1. <0010> EDITOR.ZIP    (Area: Utilities)\n\n\n")},
  };
}

using snapshot = std::map<std::string, std::string>;

snapshot take_snapshot(const fs::path& root) {
  snapshot files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream f(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << f.rdbuf();
    files[fs::relative(entry.path(), root).string()] = text.str();
  }
  return files;
}

std::string read_file(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream text;
  text << f.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The board as drive C, the clock at `now`.
class clocked_board_env : public board_env {
 public:
  clocked_board_env(std::string root, std::string now) : board_env(std::move(root)), now_(std::move(now)) {}
  const char* get_env(const char* name) override {
    if (std::string_view(name) == "TALLIER_NOW") return now_.c_str();
    return board_env::get_env(name);
  }

 private:
  std::string now_;
};

constexpr const char* usual_now = "2026-12-22T12:00:00";

struct run_outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
  std::vector<file_operation> operations;
};

struct run_options {
  std::vector<std::string> args;
  uint64_t crash_at = 0;  // the operation from which on every one fails
  std::string now = usual_now;
  // Called in place of the env's exchange, once, before it is made.
  std::function<void()> on_first_exchange;
};

// An env whose first exchange first calls a hook: another run that starts
// while this one is between its journal and its status file.
class hooked_env : public env_wrapper {
 public:
  hooked_env(env& target, std::function<void()> hook) : env_wrapper(target), hook_(std::move(hook)) {}
  io_status exchange(const std::string& a, const std::string& b) override {
    call_hook();
    return env_wrapper::exchange(a, b);
  }
  io_status exchange_unflushed(const std::string& a, const std::string& b) override {
    call_hook();
    return env_wrapper::exchange_unflushed(a, b);
  }

 private:
  void call_hook() {
    if (hook_) std::exchange(hook_, nullptr)();
  }

  std::function<void()> hook_;
};

run_outcome run_on(const fs::path& root, const run_options& o = {}) {
  clocked_board_env board(root.string(), o.now);
  hooked_env hooked(board, o.on_first_exchange);
  fault_env faults(hooked, {"", o.crash_at, EIO, true});
  console_capture capture;
  std::vector<std::string> args{"tallier", "-cC:\\TALLIER.CFG"};
  args.insert(args.end(), o.args.begin(), o.args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path cwd = fs::current_path();
  fs::current_path(root);
  run_outcome r;
  r.exit_code = run_tallier(faults, capture.con(), static_cast<int>(args.size()), argv.data());
  fs::current_path(cwd);
  r.out = capture.out();
  r.err = capture.err();
  r.operations = faults.operations();
  return r;
}

// The number (from 1) of the `nth` operation of `kind` whose path ends in
// `ending`.
uint64_t operation_number(const std::vector<file_operation>& ops, std::string_view kind,
                          std::string_view ending, int nth = 1) {
  for (size_t i = 0; i < ops.size(); ++i) {
    const std::string& p = ops[i].path;
    if (ops[i].kind == kind && p.size() >= ending.size() &&
        p.compare(p.size() - ending.size(), ending.size(), ending) == 0 && --nth == 0) {
      return i + 1;
    }
  }
  ADD_FAILURE() << "no operation " << kind << " of " << ending;
  return 0;
}

// The names of the files that differ between two snapshots.
std::string changed(const snapshot& a, const snapshot& b) {
  std::string names;
  for (const auto& [name, text] : a) {
    if (!b.count(name) || b.at(name) != text) names += name + " ";
  }
  for (const auto& entry : b) {
    if (!a.count(entry.first)) names += entry.first + " ";
  }
  return names;
}

// The files one clean run leaves: what every case must come back to.
const std::vector<std::string> counted_files = {util_listing, games_listing, "TALLIER.DAT", "TOPLIST.TXT",
                                                "TALLIER.LOG"};

class rollforward : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    root_ = fs::temp_directory_path() / ("tallier-rollforward-" + std::to_string(::getpid()));
    lay(root_);
    const run_outcome r = run_on(root_);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    clean_ = take_snapshot(root_);
    clean_ops_ = r.operations;
    lay(root_);
  }
  void TearDown() override {
    for (const fs::path& p : {root_, moved(), copied()}) fs::remove_all(p);
  }

  static void lay(const fs::path& root) {
    fs::remove_all(root);
    for (const auto& [name, text] : board_files()) write_file(root / name, text);
  }
  fs::path moved() const { return root_.string() + "-moved"; }
  fs::path copied() const { return root_.string() + "-copy"; }

  // Kills the run at `op` of the clean run (every operation from there on
  // fails, the journal stays).
  void crash_at(uint64_t op) {
    const run_outcome r = run_on(root_, {{}, op, usual_now, nullptr});
    ASSERT_TRUE(fs::exists(root_ / "TALLIER.JNL")) << r.out << r.err;
  }
  uint64_t at_top_list() const { return operation_number(clean_ops_, "replace", "/TOPLIST.TXT"); }
  uint64_t after_first_exchange() const { return operation_number(clean_ops_, "exchange", "FILES.BAK", 2); }

  // What differs from one clean run in the files a run counts into.
  std::string differences(const fs::path& root) const {
    const snapshot now = take_snapshot(root);
    std::string wrong;
    for (const std::string& name : counted_files) {
      const auto it = now.find(name);
      if (it == now.end() || it->second != clean_.at(name)) {
        wrong += name + " differs:\n" + (it == now.end() ? "(missing)" : it->second) + "\nagainst\n" +
                 clean_.at(name) + "\n";
      }
    }
    return wrong;
  }
  // Two ordinary runs, then the files of one clean run.
  void expect_one_clean_run_after_two(const fs::path& root, const std::string& what) {
    for (int i = 0; i < 2; ++i) {
      const run_outcome r = run_on(root);
      EXPECT_EQ(r.exit_code, 0) << what << " run " << i << ":\n" << r.out << r.err;
    }
    EXPECT_EQ(differences(root), "") << what;
  }

  fs::path root_;
  snapshot clean_;
  std::vector<file_operation> clean_ops_;
};

struct damage {
  const char* name;
  std::function<std::string(const std::string&)> apply;
};

void PrintTo(const damage& d, std::ostream* os) { *os << d.name; }

const damage damages[] = {
    {"empty", [](const std::string&) { return std::string(); }},
    {"cut_in_half", [](const std::string& j) { return j.substr(0, j.size() / 2); }},
    {"one_bit_flipped",
     [](const std::string& j) {
       std::string t = j;
       t[t.size() / 2] = static_cast<char>(t[t.size() / 2] ^ 0x04);
       return t;
     }},
    {"crlf_line_ends",
     [](const std::string& j) {
       std::string t;
       for (char c : j) t += c == '\n' ? std::string("\r\n") : std::string(1, c);
       return t;
     }},
    {"of_the_version_before",
     [](const std::string& j) { return "TALLIER journal 1" + j.substr(j.find('\n')); }},
    {"unknown_record_kind_with_right_sum",
     [](const std::string& j) {
       const std::string body = j.substr(0, j.rfind("end "));
       return journal_with_sum(body + "future 1\n3\nnew\n");
     }},
};

class damaged_journal : public rollforward, public testing::WithParamInterface<damage> {};

// A journal is put in place whole: one that cannot be read is a damaged
// record of a run, never "no run". The run stops before it counts or changes
// anything and keeps the journal.
TEST_P(damaged_journal, stops_the_run_and_keeps_the_journal) {
  crash_at(after_first_exchange());
  const fs::path jnl = root_ / "TALLIER.JNL";
  const std::string damaged = GetParam().apply(read_file(jnl));
  write_file(jnl, damaged);
  const snapshot before = take_snapshot(root_);
  for (int i = 0; i < 2; ++i) {
    const run_outcome r = run_on(root_);
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("C:\\TALLIER.JNL"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("C:\\TALLIER.DAT"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(".BAK"), std::string::npos) << r.err;
    EXPECT_EQ(changed(take_snapshot(root_), before), "") << r.out << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(kinds, damaged_journal, testing::ValuesIn(damages),
                         [](const testing::TestParamInfo<damage>& info) { return std::string(info.param.name); });

// The sysop saves a listing from an editor after its exchange: a new file
// under the listing's name. The backup still has the old listing's identity,
// which shows that the exchange was made.
TEST_F(rollforward, listing_saved_anew_after_its_exchange_is_not_counted_again) {
  crash_at(at_top_list());
  write_file(root_ / "FILES/UTIL/FILES.NEW", read_file(root_ / util_listing));
  fs::rename(root_ / "FILES/UTIL/FILES.NEW", root_ / util_listing);
  expect_one_clean_run_after_two(root_, "listing saved anew");
}

// A board moved (the drive variable follows it) completes there.
TEST_F(rollforward, moved_board_completes_in_its_new_place) {
  crash_at(at_top_list());
  fs::rename(root_, moved());
  expect_one_clean_run_after_two(moved(), "moved board");
}

// A copy of a board with a journal touches nothing of the original: the
// journal was written for the original's files.
TEST_F(rollforward, copied_board_touches_nothing_of_the_original) {
  crash_at(at_top_list());
  fs::copy(root_, copied(), fs::copy_options::recursive);
  const snapshot original = take_snapshot(root_);
  const snapshot copy = take_snapshot(copied());
  for (int i = 0; i < 2; ++i) {
    const run_outcome r = run_on(copied());
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("C:\\TALLIER.JNL"), std::string::npos) << r.err;
    EXPECT_EQ(changed(take_snapshot(copied()), copy), "") << r.out << r.err;
  }
  EXPECT_EQ(changed(take_snapshot(root_), original), "");
  // The original board finishes its own run.
  expect_one_clean_run_after_two(root_, "the original board");
}

// Every mode that writes a top list takes the lock and completes a pending
// journal first: a top list never shows counts the listings do not hold.
TEST_F(rollforward, no_update_run_completes_the_journal_first) {
  crash_at(at_top_list());
  const run_outcome r = run_on(root_, {{"-noupdate"}, 0, usual_now, nullptr});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(read_file(root_ / "TOPLIST.TXT"), clean_.at("TOPLIST.TXT")) << r.out << r.err;
  expect_one_clean_run_after_two(root_, "after -noupdate");
}

struct second_run {
  const char* name;
  const char* args;    // of the run that starts during the first
  bool first_by_link;  // the first run names the status file by its link
};

void PrintTo(const second_run& c, std::ostream* os) { *os << c.name; }

class one_lock_per_status_file : public rollforward, public testing::WithParamInterface<second_run> {};

// C:\TALLIER.DAT is a link to C:\STATE\TALLIER.DAT and a second
// configuration names the target: a run started while another is between
// its journal and its status file gets the lock message, whatever name it
// uses and whatever mode it runs in.
TEST_P(one_lock_per_status_file, second_run_is_refused) {
  fs::create_directories(root_ / "STATE");
  fs::rename(root_ / "TALLIER.DAT", root_ / "STATE/TALLIER.DAT");
  fs::create_symlink("STATE/TALLIER.DAT", root_ / "TALLIER.DAT");
  std::string cfg = read_file(root_ / "TALLIER.CFG");
  const std::string by_link = cfg;
  cfg.replace(cfg.find("C:\\TALLIER.DAT"), 14, "C:\\STATE\\TALLIER.DAT");
  const std::string by_target = cfg;
  const bool link_first = GetParam().first_by_link;
  write_file(root_ / "TALLIER.CFG", link_first ? by_link : by_target);
  write_file(root_ / "OTHER.CFG", link_first ? by_target : by_link);
  std::optional<run_outcome> second;
  run_options o;
  o.on_first_exchange = [&] {
    std::vector<std::string> args{"-cC:\\OTHER.CFG"};
    if (*GetParam().args != '\0') args.push_back(GetParam().args);
    clocked_board_env board(root_.string(), usual_now);
    console_capture capture;
    std::vector<std::string> all{"tallier"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    second.emplace();
    second->exit_code = run_tallier(board, capture.con(), static_cast<int>(all.size()), argv.data());
    second->out = capture.out();
    second->err = capture.err();
  };
  const run_outcome first = run_on(root_, o);
  EXPECT_EQ(first.exit_code, 0) << first.out << first.err;
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->exit_code, 1) << second->out << second->err;
  EXPECT_NE(second->err.find("holds the lock"), std::string::npos) << second->err;
  fs::remove(root_ / "TALLIER.DAT");
  fs::rename(root_ / "STATE/TALLIER.DAT", root_ / "TALLIER.DAT");
  EXPECT_EQ(differences(root_), "");
}

INSTANTIATE_TEST_SUITE_P(
    names, one_lock_per_status_file,
    testing::Values(second_run{"target_while_link_runs", "", true}, second_run{"link_while_target_runs", "", false},
                    second_run{"no_update_beside_a_run", "-noupdate", true}),
    [](const testing::TestParamInfo<second_run>& info) { return std::string(info.param.name); });

struct spelling {
  const char* name;
  const char* logfile;  // the LOGFILE line of a run by hand
};

void PrintTo(const spelling& s, std::ostream* os) { *os << s.name; }

class same_log : public rollforward, public testing::WithParamInterface<spelling> {};

// The status file's log name is the same log whatever its separators and
// letter case: a run by hand after the nightly one counts nothing again.
TEST_P(same_log, spelt_another_way_counts_nothing_again) {
  ASSERT_EQ(run_on(root_).exit_code, 0);
  std::string cfg = read_file(root_ / "TALLIER.CFG");
  const std::string nightly = cfg;
  cfg.replace(cfg.find("C:\\MAX\\MAX.LOG"), 14, GetParam().logfile);
  write_file(root_ / "TALLIER.CFG", cfg);
  const run_outcome r = run_on(root_);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("filename changed"), std::string::npos) << r.out;
  write_file(root_ / "TALLIER.CFG", nightly);
  ASSERT_EQ(run_on(root_).exit_code, 0);
  for (const std::string& name : {util_listing, games_listing, std::string("TALLIER.LOG")}) {
    EXPECT_EQ(read_file(root_ / name), clean_.at(name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(spellings, same_log,
                         testing::Values(spelling{"slashes", "C:/MAX/MAX.LOG"}, spelling{"lower_case", "c:\\max\\max.log"},
                                         spelling{"both", "c:/Max\\max.LOG"}),
                         [](const testing::TestParamInfo<spelling>& info) { return std::string(info.param.name); });

struct going_back {
  const char* name;
  const char* now;      // the clock of the run that went back
  bool older_half_log;  // MAX.LOG replaced by its older half
};

void PrintTo(const going_back& g, std::ostream* os) { *os << g.name; }

class saved_time : public rollforward, public testing::WithParamInterface<going_back> {};

// A log's saved time never moves backwards: the run whose clock or log went
// back says so and counts nothing twice.
TEST_P(saved_time, never_moves_backwards) {
  ASSERT_EQ(run_on(root_).exit_code, 0);
  const std::string log = read_file(root_ / "MAX/MAX.LOG");
  if (GetParam().older_half_log) {
    const size_t half = log.find("= 02 Dec");
    write_file(root_ / "MAX/MAX.LOG", log.substr(0, half));
  }
  const std::string status = read_file(root_ / "TALLIER.DAT");
  const run_outcome r = run_on(root_, {{}, 0, GetParam().now, nullptr});
  EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("C:\\MAX\\MAX.LOG"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(root_ / "TALLIER.DAT"), status);
  write_file(root_ / "MAX/MAX.LOG", log);
  expect_one_clean_run_after_two(root_, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(mishaps, saved_time,
                         testing::Values(going_back{"clock_a_month_behind", "2026-11-22T12:00:00", false},
                                         going_back{"log_replaced_by_its_older_half", usual_now, true}),
                         [](const testing::TestParamInfo<going_back>& info) { return std::string(info.param.name); });

struct ledger_case {
  const char* name;
  const char* line;  // the owed line of EDITOR.ZIP, as the sysop left it
  bool readable;
};

void PrintTo(const ledger_case& c, std::ostream* os) { *os << c.name; }

class hand_edited_ledger : public rollforward, public testing::WithParamInterface<ledger_case> {};

// Blanks and tabs at the ends of an owed line are read past; a section with
// a line that cannot be read is kept whole and reported, never dropped.
TEST_P(hand_edited_ledger, owed_counts_are_paid_or_kept) {
  const fs::path owe = root_ / "TALLIER.OWE";
  const std::string text = "listing " + (root_ / util_listing).string() + "\n" + GetParam().line + "\n";
  write_file(owe, text);
  fs::permissions(owe, fs::perms::owner_read | fs::perms::owner_write);
  const run_outcome r = run_on(root_);
  const std::string listing = read_file(root_ / util_listing);
  if (GetParam().readable) {
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(listing.find("EDITOR.ZIP   <20>"), std::string::npos) << listing;
    EXPECT_FALSE(fs::exists(owe));
  } else {
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("C:\\TALLIER.OWE"), std::string::npos) << r.err;
    EXPECT_EQ(listing, clean_.at(util_listing));
    EXPECT_NE(read_file(owe).find(GetParam().line), std::string::npos) << read_file(owe);
  }
}

INSTANTIATE_TEST_SUITE_P(lines, hand_edited_ledger,
                         testing::Values(ledger_case{"trailing_blank", "EDITOR.ZIP 5 ", true},
                                         ledger_case{"tab_between", "EDITOR.ZIP\t5", true},
                                         ledger_case{"blanks_and_tabs_around", " EDITOR.ZIP \t 5\t ", true},
                                         ledger_case{"no_number", "EDITOR.ZIP five", false},
                                         ledger_case{"no_name", "5", false}),
                         [](const testing::TestParamInfo<ledger_case>& info) { return std::string(info.param.name); });

// A listing reached through a hard link cannot be exchanged without the
// other name keeping the old file: it is refused before anything is written
// and its counts are owed.
TEST_F(rollforward, hard_linked_listing_is_refused_and_owed) {
  fs::remove(root_ / games_listing);
  fs::create_hard_link(root_ / util_listing, root_ / games_listing);
  const std::string text = read_file(root_ / util_listing);
  const run_outcome r = run_on(root_);
  EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(root_ / util_listing), text);
  EXPECT_EQ(fs::hard_link_count(root_ / util_listing), 2u);
  EXPECT_FALSE(fs::exists(root_ / "FILES/UTIL/FILES.BAK"));
  EXPECT_NE(read_file(root_ / "TALLIER.OWE").find("EDITOR.ZIP 3"), std::string::npos);
}

// DLLOG gets the checks of the status file and the top lists: a link that
// another user planted, to a file outside the board, is not written through.
TEST_F(rollforward, planted_download_log_link_is_refused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a link as another user";
  const fs::path outside = root_.string() + "-secret";
  write_file(outside, "root only\n");
  fs::permissions(outside, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(outside, root_ / "TALLIER.LOG");
  ASSERT_EQ(::lchown((root_ / "TALLIER.LOG").c_str(), 65534, 65534), 0);
  const run_outcome r = run_on(root_);
  const std::string secret = read_file(outside);
  fs::remove(outside);
  EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
  EXPECT_EQ(secret, "root only\n");
  EXPECT_NE(r.err.find("C:\\TALLIER.LOG"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tallier

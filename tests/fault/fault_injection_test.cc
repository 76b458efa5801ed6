// Every file operation of a whole run, and of the run that finishes a
// killed run's journal, failed one at a time, and the run killed at each of
// them: whatever happens, no listing is lost or cut short,
// the backups, the status file and the top list stay whole, a failure is
// reported and the run ends with its code; and the next normal run leaves
// every listing at exactly the counts of one run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "area_dat.h"
#include "board_env.h"
#include "fault_env.h"
#include "harness.h"
#include "in_process_run.h"

namespace tallier {
namespace {

namespace fs = std::filesystem;
using e2e::dos;

// The board: two areas of AREA.DAT and one listing of the include list, each
// in a directory of its own, with the logs, the status file and the top list
// of an earlier run. Names are as the host spells them below drive C.
const std::vector<std::string> listings = {"FILES/UTIL/FILES.BBS", "FILES/GAMES/GAMES.BBS",
                                           "EXTRA/FILES.BBS"};

std::map<std::string, std::string> board_files() {
  return {
      {"TALLIER.CFG", dos("LOGFILE C:\\MAX\\MAX.LOG\n"
                          "MAILERTYPE BINKLEY\n"
                          "MAILERFILE C:\\BINKLEY\\BINKLEY.LOG\n"
                          "AREAFILE C:\\MAX\\AREA.DAT\n"
                          "INCLUDEAREA C:\\EXTRA\\FILES.BBS\n"
                          "STATUSFILE C:\\TALLIER.DAT\n"
                          "TOPOUTPUT C:\\TOPLIST.TXT\n")},
      {"MAX/AREA.DAT", e2e::area_dat({{"Utilities", "C:\\FILES\\UTIL\\", ""},
                                      {"Games", "C:\\FILES\\GAMES\\", "C:\\FILES\\GAMES\\GAMES.BBS"}})},
      {"MAX/MAX.LOG", dos("= 05 Oct 09:41:07 MAX1 DL-Z C:\\FILES\\UTIL\\EDITOR.ZIP\n"
                          "= 05 Oct 09:42:00 MAX1 UL-Z C:\\FILES\\UTIL\\NEW.ZIP\n"
                          "= 06 Oct 10:00:00 MAX1 DL-Z C:\\FILES\\GAMES\\CHESS.ARJ\n"
                          "= 07 Oct 11:00:00 MAX1 DL-Z C:\\EXTRA\\MANUAL.TXT\n")},
      {"BINKLEY/BINKLEY.LOG", dos("+ 08 Oct 12:00:00 BINK Sent      C:\\FILES\\UTIL\\EDITOR.ZIP\n"
                                  "+ 08 Oct 12:30:00 BINK Sent      C:\\FILES\\GAMES\\DOOM.ZIP\n")},
      {"FILES/UTIL/FILES.BBS", dos("=== Utilities ===\n"
                                   "EDITOR.ZIP   <12> Full-screen text editor\n"
                                   "\n"
                                   "UTILS.ARJ  12-01-93  Disk utilities\n"
                                   " continued description\n")},
      {"FILES/UTIL/FILES.BAK", dos("EDITOR.ZIP   <10> Full-screen text editor\n")},
      {"FILES/GAMES/GAMES.BBS", dos("CHESS.ARJ  [3] Chess\nDOOM.ZIP  Doom shareware\n")},
      {"EXTRA/FILES.BBS", dos("MANUAL.TXT  The manual\nREADME  Read me first")},
      {"TALLIER.DAT", dos("C:\\MAX\\MAX.LOG\n0 1 90 \n1 2 3 \nC:\\BINKLEY\\BINKLEY.LOG\n0 1 90 \n"
                          "1 2 3 \n\n")},
      {"TOPLIST.TXT", dos("\nTop Downloads\n\n  1. <0010> EDITOR.ZIP    (Area: Utilities)\n\n\n")},
      // Written only by the mode that names them (TOPANSI, TOPHTML, DLLOG).
      {"TOPLIST.ANS", "\x1b[0mAn older bulletin\r\n"},
      {"TOPLIST.HTM", "<!DOCTYPE html>\r\n<p>An older page</p>\r\n"},
      {"TALLIER.LOG", dos("2026-09-30 23:00:00  OLDER.ZIP     C:\\MAX\\MAX.LOG\n")},
  };
}

// The lines of a text, sorted: the download log's entries, in whatever
// order the runs that counted them added them.
std::multiset<std::string> sorted_lines(const std::optional<std::string>& text) {
  std::multiset<std::string> lines;
  std::istringstream in(text.value_or(""));
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

bool within(const std::multiset<std::string>& part, const std::multiset<std::string>& whole) {
  return std::all_of(part.begin(), part.end(),
                     [&](const std::string& line) { return part.count(line) <= whole.count(line); });
}

// The files of a board directory, by their names below it.
using snapshot = file_tree;

std::optional<std::string> file(const snapshot& s, const std::string& name) {
  auto it = s.find(name);
  if (it == s.end()) return std::nullopt;
  return it->second;
}

struct run_outcome : board_run {
  std::vector<file_operation> operations;
};

struct mode {
  const char* name;
  const char* config;  // lines added to the configuration file
  bool no_exchange;
  int error;
};

void PrintTo(const mode& m, std::ostream* os) { *os << m.name; }

class fault_injection : public testing::TestWithParam<mode> {
 protected:
  // A fresh board (unless `lay` is false: the board as the last run left
  // it), run with operation `fail_at` failing; with `crash`, every
  // operation from `fail_at` on fails, as if the process died there.
  run_outcome run(uint64_t fail_at, bool crash = false, bool lay = true) {
    if (lay) {
      std::map<std::string, std::string> files = board_files();
      files["TALLIER.CFG"] += dos(GetParam().config);
      board_.lay_out(files);
    }
    board_env board(board_.root().string());
    fault_env faults(board, {"", fail_at, GetParam().error, crash}, GetParam().no_exchange);
    run_outcome r;
    static_cast<board_run&>(r) = board_.run(faults, {"-cC:\\TALLIER.CFG"});
    r.operations = faults.operations();
    return r;
  }

  in_process_board board_{"fault"};
};

// The report lines of failures: "* ..." on either stream, tabbed or not.
std::multiset<std::string> error_lines(const run_outcome& r) {
  std::multiset<std::string> lines;
  for (const std::string* text : {&r.out, &r.err}) {
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) {
      size_t start = line.find_first_not_of('\t');
      if (start != std::string::npos && line.compare(start, 2, "* ") == 0) lines.insert(line);
    }
  }
  return lines;
}

// True when `r` reported a failure that `other` did not.
bool new_error(const run_outcome& r, const run_outcome& other) {
  const std::multiset<std::string> errors = error_lines(r);
  const std::multiset<std::string> others = error_lines(other);
  return std::any_of(errors.begin(), errors.end(),
                     [&](const std::string& e) { return errors.count(e) > others.count(e); });
}

// Whether an operation's path names a file of the board (or its new file).
bool touches(const file_operation& op, const std::string& dir_or_file) {
  return op.path.find("/" + dir_or_file) != std::string::npos;
}

std::string parent(const std::string& name) { return fs::path(name).parent_path().string(); }

// What is wrong with the board right after the run `r`, in which operation
// `op` failed (or the run died there): one line per broken rule. Whatever
// happened, no text is cut short or lost; a failure that is not a crash is
// reported, and ends the run with 2 (1 for the fatal ones of start-up).
std::string broken_after_failure(const file_operation& op, const run_outcome& r, const run_outcome& clean,
                                 const snapshot& before, bool crash, bool delete_backups, bool testmode) {
  std::ostringstream broken;
  auto check = [&](bool holds, const std::string& what) {
    if (!holds) broken << "  " << what << "\n";
  };
  const bool reported = new_error(r, clean);
  if (!crash) {
    // A failed look at a file's identity may pass unseen when it changed
    // nothing.
    check(reported || (op.kind == "stat" && r.files == clean.files), "no error line for the failure");
    check(r.exit_code == (reported ? (r.exit_code == 1 ? 1 : 2) : 0),
          "exit code " + std::to_string(r.exit_code));
  }
  // A failed read of the configuration or a log leaves a run that counts
  // less: its texts are whole but others. The top list follows the listings
  // that were rewritten.
  const bool inputs = !crash && (touches(op, "TALLIER.CFG") || touches(op, "MAX/MAX.LOG") ||
                                 touches(op, "BINKLEY/BINKLEY.LOG"));
  for (const std::string& listing : listings) {
    const std::string backup = fs::path(listing).replace_extension(".BAK").string();
    const auto old_text = file(before, listing);
    const auto new_text = file(clean.files, listing);
    const auto rewritten = testmode ? file(clean.files, backup) : new_text;
    const auto text = file(r.files, listing);
    const auto bak = file(r.files, backup);
    const auto swp = file(r.files, parent(listing) + "/TEMP.SWP");
    // Only a run that died between the renames of the fallback leaves a
    // listing missing, its old text in the swap file and the new one in the
    // backup; the next run puts them back.
    if (!text) {
      check(crash && swp == old_text && bak == new_text, listing + " missing");
    } else if (!inputs) {
      check(text == old_text || text == new_text, listing + " holds neither its old nor its new text");
    }
    check(inputs || !bak || bak == file(before, backup) || bak == old_text || bak == rewritten,
          backup + " holds no whole text");
    check(!swp || swp == old_text, "TEMP.SWP beside " + listing + " holds something else than the old text");
    if (text != old_text && !delete_backups) {
      check(bak == old_text || swp == old_text, "the old text of " + listing + " is lost");
    }
  }
  for (const std::string name : {"TALLIER.DAT", "TOPLIST.TXT", "TOPLIST.ANS", "TOPLIST.HTM"}) {
    const auto text = file(r.files, name);
    if (inputs || (!crash && name != std::string("TALLIER.DAT"))) continue;
    check(text == file(before, name) || text == file(clean.files, name), name + " holds no whole text");
  }
  // The download log keeps its old lines and gets no line twice; a run that
  // died while adding may leave the last one cut, for the next run to end.
  const auto log = file(r.files, "TALLIER.LOG");
  const auto old_log = file(before, "TALLIER.LOG");
  const auto whole_lines = log ? std::optional<std::string>(log->substr(0, log->rfind('\n') + 1)) : log;
  check(log && log->compare(0, old_log->size(), *old_log) == 0 &&
            within(sorted_lines(whole_lines), sorted_lines(file(clean.files, "TALLIER.LOG"))),
        "TALLIER.LOG lost its old lines or got a line twice");
  return broken.str();
}

// Whether `name` is that of a new file a run had begun (a name of the board
// and a unique ending of 8 characters): a run that dies leaves it behind.
bool new_file_of_a_dead_run(const std::string& name, const run_outcome& clean) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot != 9) return false;
  const std::string base = name.substr(0, dot);
  return clean.files.count(base) != 0 || fs::path(base).extension() == ".BAK" ||
         base == "TALLIER.JNL";
}

// What is wrong with the board after the normal run `next` that followed a
// failure: it must be exactly where one run without any failure leaves it,
// every count once, nothing owed or left over (but the new files that a run
// that died had begun).
std::string broken_after_next_run(const run_outcome& next, const run_outcome& clean, bool crash,
                                  bool log_failed) {
  std::ostringstream broken;
  auto check = [&](bool holds, const std::string& what) {
    if (!holds) broken << "  " << what << "\n";
  };
  check(next.exit_code == 0, "the next run ended with " + std::to_string(next.exit_code));
  for (const std::string name : {"TALLIER.DAT", "TOPLIST.TXT", "TOPLIST.ANS", "TOPLIST.HTM"}) {
    check(file(next.files, name) == file(clean.files, name), "after the next run " + name + " differs");
  }
  // Every counted entry has its line in the download log once, but those
  // of a run whose own write to the log failed: that write may have left a
  // line cut.
  const std::multiset<std::string> logged = sorted_lines(file(next.files, "TALLIER.LOG"));
  const std::multiset<std::string> once = sorted_lines(file(clean.files, "TALLIER.LOG"));
  std::multiset<std::string> entries;  // the lines of counted entries
  for (const std::string& line : logged) {
    if (once.count(line) != 0) entries.insert(line);
  }
  const size_t cut = logged.size() - entries.size();
  check(log_failed ? cut <= 1 && within(entries, once) : logged == once,
        "after the next run TALLIER.LOG does not hold every counted entry once");
  for (const std::string& listing : listings) {
    check(file(next.files, listing) == file(clean.files, listing),
          "after the next run " + listing + " does not hold the counts of one run");
  }
  for (const auto& entry : next.files) {
    const std::string& name = entry.first;
    if (fs::path(name).extension() != ".BAK" && !(crash && new_file_of_a_dead_run(name, clean))) {
      check(clean.files.count(name) != 0, "after the next run " + name + " is left");
    }
  }
  return broken.str();
}

TEST_P(fault_injection, every_operation_failed_or_crashed_then_a_normal_run_counts_once) {
  const mode& m = GetParam();
  const snapshot before = board_files();
  const run_outcome clean = run(0);
  ASSERT_EQ(clean.exit_code, 0) << clean.err;
  ASSERT_EQ(error_lines(clean).size(), 0u) << clean.out << clean.err;
  const bool delete_backups = std::string(m.config).find("NOBAKFILES") != std::string::npos;
  const bool testmode = std::string(m.config).find("TESTMODE") != std::string::npos;
  for (const std::string& listing : listings) {
    // The clean run leaves each listing rewritten with its old text beside it.
    const std::string backup = fs::path(listing).replace_extension(".BAK").string();
    if (testmode) {
      EXPECT_EQ(file(clean.files, listing), file(before, listing)) << listing;
    } else {
      EXPECT_NE(file(clean.files, listing), file(before, listing)) << listing;
      EXPECT_EQ(file(clean.files, backup), delete_backups ? std::nullopt : file(before, listing)) << listing;
    }
  }
  // A second run adds nothing: what every failure must come back to.
  const run_outcome twice = run(0, false, false);
  EXPECT_EQ(broken_after_next_run(twice, clean, false, false), "");
  // The mode that names them writes the colour top list, the web page and
  // the download log.
  const bool colour_and_log = std::string(m.config).find("DLLOG") != std::string::npos;
  EXPECT_EQ(file(clean.files, "TALLIER.LOG") != file(before, "TALLIER.LOG"), colour_and_log);
  EXPECT_EQ(file(clean.files, "TOPLIST.ANS") != file(before, "TOPLIST.ANS"), colour_and_log);
  EXPECT_EQ(file(clean.files, "TOPLIST.HTM") != file(before, "TOPLIST.HTM"), colour_and_log);

  const size_t total = clean.operations.size();
  size_t held = 0;
  for (const bool crash : {false, true}) {
    for (uint64_t k = 1; k <= total; ++k) {
      const file_operation& op = clean.operations[k - 1];
      const run_outcome r = run(k, crash);
      const run_outcome next = run(0, false, false);
      const std::string broken = broken_after_failure(op, r, clean, before, crash, delete_backups, testmode) +
                                 broken_after_next_run(next, clean, crash,
                                                       !crash && touches(op, "TALLIER.LOG"));
      if (broken.empty()) {
        ++held;
      } else {
        ADD_FAILURE() << (crash ? "died at" : "failed") << " operation " << k << " of " << total << ": "
                      << op.kind << " " << op.path << "\n" << broken << "stdout:\n" << r.out
                      << "stderr:\n" << r.err << "next stdout:\n" << next.out << "next stderr:\n" << next.err;
      }
    }
  }
  std::printf("[ %s ] %zu operations failed one at a time with %s, and died at; rules held after %zu of %zu\n",
              m.name, total, std::strerror(m.error), held, 2 * total);
  EXPECT_EQ(held, 2 * total);
}

// The number (from 1) of the first operation of `kind` on a path that ends
// in `ending`, or 0.
uint64_t first_operation(const std::vector<file_operation>& ops, std::string_view kind, std::string_view ending) {
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].kind == kind && ops[i].path.ends_with(ending)) return i + 1;
  }
  return 0;
}

// The run that finishes a killed run's journal, with each of its
// operations failed, and killed at each: the rules hold as for any run, and
// the next normal run leaves the board as one run without any failure.
TEST_P(fault_injection, roll_forward_failed_or_crashed_at_every_operation_then_a_normal_run_counts_once) {
  const mode& m = GetParam();
  if (std::string(m.config).find("TESTMODE") != std::string::npos) GTEST_SKIP() << "test mode writes no journal";
  const run_outcome clean = run(0);
  ASSERT_EQ(clean.exit_code, 0) << clean.err;
  const bool delete_backups = std::string(m.config).find("NOBAKFILES") != std::string::npos;
  // Killed as the top list is put in place: every listing exchanged, the
  // journal standing. What the roll-forward starts from is `before`; what
  // it leaves without a failure, `finished`.
  const uint64_t kill_at = first_operation(clean.operations, "replace", "/TOPLIST.TXT");
  ASSERT_NE(kill_at, 0u);
  const snapshot before = run(kill_at, true).files;
  ASSERT_EQ(before.count("TALLIER.JNL"), 1u);
  const run_outcome finished = run(0, false, false);
  ASSERT_EQ(broken_after_next_run(finished, clean, true, false), "") << finished.out << finished.err;

  const size_t total = finished.operations.size();
  size_t held = 0;
  for (const bool crash : {false, true}) {
    for (uint64_t k = 1; k <= total; ++k) {
      const file_operation& op = finished.operations[k - 1];
      run(kill_at, true);
      const run_outcome r = run(k, crash, false);
      const run_outcome next = run(0, false, false);
      const std::string broken = broken_after_failure(op, r, finished, before, crash, delete_backups, false) +
                                 broken_after_next_run(next, clean, true, !crash && touches(op, "TALLIER.LOG"));
      if (broken.empty()) {
        ++held;
      } else {
        ADD_FAILURE() << (crash ? "died at" : "failed") << " operation " << k << " of " << total
                      << " of the roll-forward: " << op.kind << " " << op.path << "\n" << broken << "stdout:\n"
                      << r.out << "stderr:\n" << r.err << "next stdout:\n" << next.out << "next stderr:\n"
                      << next.err;
      }
    }
  }
  std::printf("[ %s ] %zu operations of a roll-forward failed one at a time, and died at; rules held after %zu of %zu\n",
              m.name, total, held, 2 * total);
  EXPECT_EQ(held, 2 * total);
}

INSTANTIATE_TEST_SUITE_P(
    modes, fault_injection,
    testing::Values(mode{"exchange_eio", "", false, EIO}, mode{"exchange_enospc", "", false, ENOSPC},
                    mode{"fallback_eio", "", true, EIO}, mode{"fallback_enospc", "", true, ENOSPC},
                    mode{"exchange_nobak", "NOBAKFILES\n", false, EIO},
                    mode{"fallback_nobak", "NOBAKFILES\n", true, EIO},
                    mode{"testmode", "TESTMODE\n", false, EIO},
                    mode{"colour_and_log",
                         "TOPANSI C:\\TOPLIST.ANS\nTOPHTML C:\\TOPLIST.HTM\nDLLOG C:\\TALLIER.LOG\n", false,
                         ENOSPC}),
    [](const testing::TestParamInfo<mode>& info) { return std::string(info.param.name); });

// A configuration file cut short by a read error may lack the keywords that
// keep listings out of the run: whatever the mode, the run changes nothing
// of the board and ends held back.
TEST(cut_configuration, no_mode_changes_the_board) {
  struct row {
    const char* name;
    const char* config;  // lines added to the configuration file
    std::vector<std::string> args;
  };
  const row rows[] = {
      {"counting", "", {}},
      {"strip", "", {"-strip"}},
      {"testmode", "TESTMODE\n", {}},
      {"testmode_strip", "TESTMODE\n", {"-strip"}},
  };
  const std::vector<std::string> kept = {"FILES/UTIL/FILES.BBS", "FILES/UTIL/FILES.BAK",
                                         "FILES/GAMES/GAMES.BBS", "FILES/GAMES/GAMES.BAK",
                                         "EXTRA/FILES.BBS",      "EXTRA/FILES.BAK",
                                         "TALLIER.DAT",          "TOPLIST.TXT"};
  in_process_board board("cut_config");
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::map<std::string, std::string> files = board_files();
    files["TALLIER.CFG"] += dos(r.config);
    board.lay_out(files);
    const snapshot before = board.snapshot();
    board_env host(board.root().string());
    // The first read gives the whole file, the second, which would find its
    // end, fails.
    fault_env faults(host, {"read", 2, EIO});
    std::vector<std::string> args = {"-cC:\\TALLIER.CFG"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const board_run run = board.run(faults, args);
    ASSERT_TRUE(faults.failed());
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find(std::string("* Unable to read: C:\\TALLIER.CFG: ") + std::strerror(EIO) + "\n"),
              std::string::npos)
        << run.err;
    for (const std::string& name : kept) EXPECT_EQ(file(run.files, name), file(before, name)) << name;
  }
}

}  // namespace
}  // namespace tallier

// Every file operation of a whole run, failed one at a time: whatever fails,
// no listing is lost or cut short, the backups, the status file and the top
// lists stay whole, the download log gets its lines only with the status
// file, the failure is reported and the run ends with its code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../unit/console_capture.h"
#include "area_dat.h"
#include "board_env.h"
#include "fault_env.h"
#include "harness.h"
#include "run/run.h"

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
      // Written only by the mode that names them (TOPANSI, DLLOG).
      {"TOPLIST.ANS", "\x1b[0mAn older bulletin\r\n"},
      {"TALLIER.LOG", dos("2026-09-30 23:00:00  OLDER.ZIP     C:\\MAX\\MAX.LOG\n")},
  };
}

// The files of a board directory, by their names below it.
using snapshot = std::map<std::string, std::string>;

snapshot take_snapshot(const fs::path& root) {
  snapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream f(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << f.rdbuf();
    files[fs::relative(entry.path(), root).string()] = text.str();
  }
  return files;
}

std::optional<std::string> file(const snapshot& s, const std::string& name) {
  auto it = s.find(name);
  if (it == s.end()) return std::nullopt;
  return it->second;
}

struct run_outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
  snapshot files;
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
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    root_ = fs::temp_directory_path() / ("tallier-fault-" + std::to_string(::getpid()));
  }
  void TearDown() override { fs::remove_all(root_); }

  // A fresh board, with the file `changed` replaced by `replacement` (or
  // removed without one), run with operation `fail_at` failing.
  run_outcome run(uint64_t fail_at, const std::string& changed = "",
                  const std::optional<std::string>& replacement = std::nullopt) {
    fs::remove_all(root_);
    std::map<std::string, std::string> files = board_files();
    files["TALLIER.CFG"] += dos(GetParam().config);
    if (replacement) {
      files[changed] = *replacement;
    } else {
      files.erase(changed);
    }
    for (const auto& [name, text] : files) {
      fs::create_directories((root_ / name).parent_path());
      std::ofstream(root_ / name, std::ios::binary) << text;
    }
    board_env board(root_.string());
    fault_env faults(board, {"", fail_at, GetParam().error}, GetParam().no_exchange);
    console_capture capture;
    std::string config_switch = "-cC:\\TALLIER.CFG";
    char program[] = "tallier";
    char* argv[] = {program, config_switch.data(), nullptr};
    // Relative names (the defaults of a configuration that could not be
    // read) lie in the board too.
    const fs::path cwd = fs::current_path();
    fs::current_path(root_);
    run_outcome r;
    r.exit_code = run_tallier(faults, capture.con(), 2, argv);
    fs::current_path(cwd);
    r.out = capture.out();
    r.err = capture.err();
    r.files = take_snapshot(root_);
    r.operations = faults.operations();
    return r;
  }

  fs::path root_;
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

// What went wrong after operation `op` failed in the run `r`, one line per
// broken invariant; empty when all held. `ref` is the run the board should
// have had with the failed file missing or empty, `clean` the run without
// any failure, `before` the board before the run.
std::string broken_invariants(const file_operation& op, const run_outcome& r,
                              const run_outcome& ref, const run_outcome& clean,
                              const snapshot& before, bool delete_backups, bool testmode) {
  std::ostringstream broken;
  auto check = [&](bool holds, const std::string& what) {
    if (!holds) broken << "  " << what << "\n";
  };

  // The failure is reported (a file that failed to open as a missing one
  // is), and only the two fatal opens end the run early.
  check(new_error(r, clean), "no error line for the failure");
  if (op.kind == "read") check(new_error(r, ref), "no error line for the failed read");
  const bool fatal = op.kind == "open" && (touches(op, "TALLIER.CFG") || touches(op, "MAX/MAX.LOG"));
  // The colour top list and the download log are not the board's own: a
  // run that cannot write them goes on and ends with 2.
  const bool warned = touches(op, "TOPLIST.ANS") || touches(op, "TALLIER.LOG");
  check(r.exit_code == (fatal ? 1 : warned ? 2 : 0), "exit code " + std::to_string(r.exit_code));
  const snapshot& want = ref.files;

  for (const std::string& listing : listings) {
    const std::string dir = parent(listing);
    const std::string backup = fs::path(listing).replace_extension(".BAK").string();
    const std::string swap = dir + "/TEMP.SWP";
    const auto old_text = file(before, listing);
    const auto text = file(r.files, listing);
    const auto bak = file(r.files, backup);
    const auto swp = file(r.files, swap);
    if (!touches(op, dir + "/")) {
      // Untouched by the failure: exactly as the reference run left it.
      check(text == file(want, listing), listing + " differs from the run without the failure");
      check(bak == file(want, backup), backup + " differs from the run without the failure");
      check(!swp, swap + " left behind");
      continue;
    }
    const auto new_text = file(clean.files, listing);
    const auto rewritten = testmode ? file(clean.files, backup) : new_text;
    // The listing exists and holds its old or its new text, never a part;
    // one that could not be read keeps its old text and its backup.
    check(text.has_value(), listing + " missing");
    if (op.kind == "read") {
      check(text == old_text, listing + " changed although it could not be read");
      check(bak == file(before, backup), backup + " changed although the listing could not be read");
    } else {
      check(text == old_text || text == new_text, listing + " holds neither its old nor its new text");
      check(!bak || bak == file(before, backup) || bak == old_text || bak == rewritten,
            backup + " holds no whole text");
    }
    check(!swp || swp == old_text, swap + " holds something else than the old text");
    // Once the listing has its new text, the old one is still at hand.
    if (text != old_text && !delete_backups) {
      check(bak == old_text || swp == old_text, "the old text of " + listing + " is lost");
    }
  }
  // The download log gets the lines of the run when the status file keeps
  // its counts, never without it and never twice; a failed write of its own
  // may leave a first part of them.
  const auto log = file(r.files, "TALLIER.LOG");
  const auto old_log = file(before, "TALLIER.LOG");
  if (touches(op, "TALLIER.LOG")) {
    const auto new_log = file(clean.files, "TALLIER.LOG");
    check(log && log->compare(0, old_log->size(), *old_log) == 0 && new_log->compare(0, log->size(), *log) == 0,
          "TALLIER.LOG is not its old text and a first part of the new lines");
  } else if (!fatal) {
    const bool counts_kept = file(r.files, "TALLIER.DAT") == file(want, "TALLIER.DAT");
    check(log == (counts_kept ? file(want, "TALLIER.LOG") : old_log), "TALLIER.LOG does not follow the status file");
  }
  for (const std::string name : {"TALLIER.DAT", "TOPLIST.TXT", "TOPLIST.ANS"}) {
    const auto text = file(r.files, name);
    if (!touches(op, name)) {
      check(text == file(want, name), name + " differs from the run without the failure");
    } else {
      check(text == file(before, name) || text == file(clean.files, name), name + " holds no whole text");
    }
  }
  // No file is left behind that the run without the failure does not leave
  // (the swap files and backups of the listings are judged above).
  for (const auto& entry : r.files) {
    const std::string& name = entry.first;
    if (name.find("TEMP.SWP") == std::string::npos && fs::path(name).extension() != ".BAK") {
      check(clean.files.count(name) != 0 || before.count(name) != 0, name + " left behind");
    }
  }
  return broken.str();
}

TEST_P(fault_injection, every_operation_failed_one_at_a_time) {
  const mode& m = GetParam();
  const snapshot before = [] {
    snapshot s;
    for (const auto& [name, text] : board_files()) s[name] = text;
    return s;
  }();
  const run_outcome clean = run(0);
  ASSERT_EQ(clean.exit_code, 0) << clean.err;
  ASSERT_EQ(error_lines(clean).size(), 0u) << clean.out << clean.err;
  const bool delete_backups = std::string(m.config).find("NOBAKFILES") != std::string::npos;
  const bool testmode = std::string(m.config).find("TESTMODE") != std::string::npos;
  // The mode that names them writes the colour top list and the download log.
  const bool colour_and_log = std::string(m.config).find("DLLOG") != std::string::npos;
  EXPECT_EQ(file(clean.files, "TALLIER.LOG") != file(before, "TALLIER.LOG"), colour_and_log);
  EXPECT_EQ(file(clean.files, "TOPLIST.ANS") != file(before, "TOPLIST.ANS"), colour_and_log);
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

  // The run the board should have had: a file that failed to open is as
  // good as missing, and so is a listing whose new text could not be
  // created; a file whose read failed where it had data is as good as one
  // that ends where that read began.
  std::map<std::pair<std::string, size_t>, run_outcome> references;
  auto reference = [&](uint64_t k) -> const run_outcome& {
    const file_operation& op = clean.operations[k - 1];
    if (op.kind != "open" && op.kind != "size" && op.kind != "create" &&
        !(op.kind == "read" && op.bytes > 0)) {
      return clean;
    }
    std::string name = fs::relative(op.path, root_).string();
    if (op.kind == "create") {
      auto listing = std::find_if(listings.begin(), listings.end(), [&](const std::string& l) {
        return parent(l) == parent(name);
      });
      if (listing == listings.end()) return clean;
      name = *listing;
    }
    std::optional<std::string> replacement;
    size_t kept = std::string::npos;
    if (op.kind == "read") {
      kept = 0;
      for (uint64_t j = 1; j < k; ++j) {
        if (clean.operations[j - 1].path == op.path) kept += clean.operations[j - 1].bytes;
      }
      replacement = before.at(name).substr(0, kept);
    }
    auto it = references.find({name, kept});
    if (it == references.end()) it = references.emplace(std::make_pair(name, kept), run(0, name, replacement)).first;
    return it->second;
  };

  const size_t total = clean.operations.size();
  size_t held = 0;
  for (uint64_t k = 1; k <= total; ++k) {
    const file_operation& op = clean.operations[k - 1];
    const run_outcome& ref = reference(k);
    const run_outcome r = run(k);
    const std::string broken = broken_invariants(op, r, ref, clean, before, delete_backups, testmode);
    if (broken.empty()) {
      ++held;
    } else {
      ADD_FAILURE() << "operation " << k << " of " << total << " failed: " << op.kind << " "
                    << op.path << "\n" << broken << "stdout:\n" << r.out << "stderr:\n" << r.err;
    }
  }
  std::printf("[ %s ] %zu operations failed one at a time with %s; invariants held after %zu\n",
              m.name, total, std::strerror(m.error), held);
  EXPECT_EQ(held, total);
}

INSTANTIATE_TEST_SUITE_P(
    modes, fault_injection,
    testing::Values(mode{"exchange_eio", "", false, EIO}, mode{"exchange_enospc", "", false, ENOSPC},
                    mode{"fallback_eio", "", true, EIO}, mode{"fallback_enospc", "", true, ENOSPC},
                    mode{"exchange_nobak", "NOBAKFILES\n", false, EIO},
                    mode{"fallback_nobak", "NOBAKFILES\n", true, EIO},
                    mode{"testmode", "TESTMODE\n", false, EIO},
                    mode{"colour_and_log", "TOPANSI C:\\TOPLIST.ANS\nDLLOG C:\\TALLIER.LOG\n", false, ENOSPC}),
    [](const testing::TestParamInfo<mode>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallier

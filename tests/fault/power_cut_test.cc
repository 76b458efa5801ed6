// Power failures: a whole run on the memory file system loses its power
// before each change or flush it makes, one at a time, and so does the run
// that finishes a killed one's journal; whatever the disk kept, the next two
// runs leave every listing, the status file, the top list, the ledger and
// the download log exactly as one run without a failure does. And the order
// of the flushes of one whole run, each checked against the invariant of
// commit/commit_plan.h that it serves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "harness.h"
#include "memory_env.h"
#include "run/run.h"

namespace tallier {
namespace {

using e2e::dos;

// Two listings in directories of their own, both logs, the status file and
// top list of an earlier run, and the download log. The journal, the ledger,
// the status file and the download log stand in the root.
const std::vector<std::string> listings = {"/FILES/UTIL/FILES.BBS", "/FILES/GAMES/FILES.BBS"};
const std::string journal_path = "/TALLIER.JNL";
const std::string ledger_path = "/TALLIER.OWE";
const std::string status_path = "/TALLIER.DAT";
const std::string log_path = "/TALLIER.LOG";
// In a directory of its own: only its own flush makes its new name durable.
const std::string top_path = "/BBS/TOPLIST.TXT";

struct board_case {
  const char* name;
  const char* config;  // lines added to the configuration file
  bool owes;           // a ledger owes counts to a listing the run does not rewrite
  bool no_exchange;    // the file system cannot exchange: three renames
  unflushed_text keeps;
};

void PrintTo(const board_case& c, std::ostream* os) { *os << c.name; }

void lay_out(memory_env& e, const board_case& c) {
  e.put("/TALLIER.CFG", dos(std::string("LOGFILE C:\\MAX\\MAX.LOG\n"
                                        "MAILERTYPE BINKLEY\n"
                                        "MAILERFILE C:\\BINKLEY\\BINKLEY.LOG\n"
                                        "INCLUDEAREA C:\\FILES\\UTIL\\FILES.BBS\n"
                                        "INCLUDEAREA C:\\FILES\\GAMES\\FILES.BBS\n"
                                        "STATUSFILE C:\\TALLIER.DAT\n"
                                        "TOPOUTPUT C:\\BBS\\TOPLIST.TXT\n"
                                        "DLLOG C:\\TALLIER.LOG\n") +
                            c.config));
  e.put("/MAX/MAX.LOG", dos("= 05 Oct 09:41:07 MAX1 DL-Z C:\\FILES\\UTIL\\EDITOR.ZIP\n"
                            "= 06 Oct 10:00:00 MAX1 DL-Z C:\\FILES\\GAMES\\CHESS.ARJ\n"));
  e.put("/BINKLEY/BINKLEY.LOG", dos("+ 08 Oct 12:00:00 BINK Sent      C:\\FILES\\UTIL\\EDITOR.ZIP\n"));
  e.put(listings[0], dos("EDITOR.ZIP   <12> Full-screen text editor\nUTILS.ARJ  Disk utilities\n"));
  e.put(listings[1], dos("CHESS.ARJ  [3] Chess\n"));
  e.put(status_path, dos("C:\\MAX\\MAX.LOG\n0 1 90 \n1 2 3 \nC:\\BINKLEY\\BINKLEY.LOG\n0 1 90 \n1 2 3 \n\n"));
  e.put(top_path, dos("\nTop Downloads\n\n  1. <0012> EDITOR.ZIP    (Area: Utilities)\n\n\n"));
  e.put(log_path, dos("2026-09-30 23:00:00  OLDER.ZIP     C:\\MAX\\MAX.LOG\n"));
  if (c.owes) e.put(ledger_path, dos("listing C:\\ELSEWHERE\\FILES.BBS\nLOST.ZIP 2\n"));
}

struct run_outcome {
  int exit_code = -1;
  std::string err;
  std::map<std::string, std::string> files;
};

run_outcome run(memory_env& e, bool no_exchange) {
  no_exchange_env renames_only(e);
  env& board = no_exchange ? static_cast<env&>(renames_only) : e;
  console_capture capture;
  char program[] = "tallier";
  char config[] = "-cC:\\TALLIER.CFG";
  char* argv[] = {program, config, nullptr};
  run_outcome r;
  r.exit_code = run_tallier(board, capture.con(), 2, argv);
  r.err = capture.out() + capture.err();
  r.files = e.files();
  return r;
}

// The lines of `r` that say what went wrong ("* ...").
std::multiset<std::string> error_lines(const run_outcome& r) {
  std::multiset<std::string> lines;
  std::istringstream in(r.err);
  for (std::string line; std::getline(in, line);) {
    const size_t start = line.find_first_not_of('\t');
    if (start != std::string::npos && line.compare(start, 2, "* ") == 0) lines.insert(line);
  }
  return lines;
}

// The files where a board after a power loss differs from the clean run's:
// the listings, the status file, the top list, the ledger and the download
// log, and any file the clean run does not leave (a journal, a swap file, a
// new file). The backups hold what the last run found, so two runs leave
// others than one.
std::string differences(const std::map<std::string, std::string>& got,
                        const std::map<std::string, std::string>& want) {
  auto text = [](const std::map<std::string, std::string>& files, const std::string& path) {
    auto it = files.find(path);
    return it == files.end() ? std::string("(missing)") : "\"" + it->second + "\"";
  };
  std::ostringstream out;
  std::vector<std::string> compared = listings;
  compared.insert(compared.end(), {status_path, top_path, ledger_path, log_path});
  for (const std::string& path : compared) {
    if (text(got, path) != text(want, path)) out << "  " << path << ": " << text(got, path) << " instead of " << text(want, path) << "\n";
  }
  for (const auto& [path, bytes] : got) {
    if (want.count(path) == 0) out << "  " << path << " is left\n";
  }
  return out.str();
}

// What is wrong after a stopped run: the next run finishes what it left
// (or refuses with exit 2 and says why), and the one after it leaves the
// board exactly as one clean run does.
std::string broken_after(memory_env& e, const run_outcome& clean, bool no_exchange) {
  e.restart();
  const run_outcome next = run(e, no_exchange);
  const run_outcome after = run(e, no_exchange);
  std::string broken;
  if (next.exit_code != clean.exit_code || error_lines(next) != error_lines(clean)) {
    broken += "  the next run ended with " + std::to_string(next.exit_code) + "\n";
  }
  if (after.exit_code != clean.exit_code) {
    broken += "  the run after it ended with " + std::to_string(after.exit_code) + "\n";
  }
  broken += differences(after.files, clean.files);
  return broken.empty() ? broken : broken + "next run:\n" + next.err + "run after it:\n" + after.err;
}

// Where each change and flush of a run stands, to check their order.
class timeline {
 public:
  explicit timeline(const std::vector<memory_operation>& ops) : ops_(ops) {}
  static constexpr size_t none = std::string::npos;

  // The first (or last) operation of `kind` on `path`, as file or target,
  // from place `from` on; `none` when there is none.
  size_t first(std::string_view kind, const std::string& path, size_t from = 0) const {
    for (size_t i = from; i < ops_.size(); ++i) {
      if (ops_[i].kind == kind && (ops_[i].path == path || ops_[i].to == path)) return i;
    }
    return none;
  }
  size_t last(std::string_view kind, const std::string& path) const {
    for (size_t i = ops_.size(); i-- > 0;) {
      if (ops_[i].kind == kind && (ops_[i].path == path || ops_[i].to == path)) return i;
    }
    return none;
  }
  // The new file that was put in place at `path` by a rename that flushed
  // its directory, and where that rename stands.
  std::pair<std::string, size_t> put_in_place(const std::string& path) const {
    const size_t i = first("replace", path);
    return {i == none ? std::string() : ops_[i].path, i};
  }
  const memory_operation& at(size_t i) const { return ops_[i]; }
  size_t size() const { return ops_.size(); }

 private:
  const std::vector<memory_operation>& ops_;
};

std::string directory_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

class power_cut : public testing::TestWithParam<board_case> {
 protected:
  // One run without a failure, and the changes and flushes it made.
  run_outcome clean_run() {
    memory_env e;
    lay_out(e, GetParam());
    run_outcome clean = run(e, GetParam().no_exchange);
    operations_ = e.operations();
    return clean;
  }
  std::vector<memory_operation> operations_;
};

// Invariants 7, 8, 13 and 15 to 18: the power fails before each change or
// flush of a whole run, and after its end; with the journal's directory as
// the run left it or written back by the system just before, so that the
// journal's removal is durable and nothing but the flushes of the run can
// bring its changes back.
TEST_P(power_cut, before_every_change_or_flush_of_a_run_the_next_runs_count_once) {
  const run_outcome clean = clean_run();
  ASSERT_EQ(clean.exit_code, GetParam().owes ? 2 : 0) << clean.err;
  memory_env board;
  lay_out(board, GetParam());
  for (const std::string& listing : listings) {
    EXPECT_NE(clean.files.at(listing), *board.get(listing)) << listing << " was not rewritten";
  }
  const size_t total = operations_.size();
  for (uint64_t k = 1; k <= total + 1; ++k) {
    for (const std::string written_back : {"", "/"}) {
      memory_env e;
      lay_out(e, GetParam());
      e.stop({k, true, GetParam().keeps, written_back});
      run(e, GetParam().no_exchange);
      if (!e.stopped()) e.lose_power(GetParam().keeps, written_back);
      const std::string broken = broken_after(e, clean, GetParam().no_exchange);
      const std::string where = k > total ? std::string("after the run")
                                          : "before " + operations_[k - 1].kind + " " + operations_[k - 1].path +
                                                " " + operations_[k - 1].to;
      EXPECT_EQ(broken, "") << "power lost " << where << " (" << k << " of " << total << ")"
                            << (written_back.empty() ? "" : ", the root written back");
    }
  }
  std::printf("[ %s ] the power lost before each of %zu changes and flushes and after them\n", GetParam().name,
              total);
}

// Invariants 19 to 22: a run killed after its journal is durable, and the
// run that finishes the journal losing its power before each of its changes
// and flushes.
TEST_P(power_cut, while_a_killed_runs_journal_is_finished_the_next_runs_count_once) {
  const run_outcome clean = clean_run();
  const timeline t(operations_);
  const size_t written = t.first("replace", journal_path);
  const size_t removed = t.first("remove", journal_path);
  ASSERT_NE(written, timeline::none);
  ASSERT_NE(removed, timeline::none);
  size_t cuts = 0;
  // Killed before the operation at place `kill` (from 0), the journal in place.
  for (size_t kill = written + 1; kill <= removed; ++kill) {
    // How many changes and flushes the finishing run makes.
    size_t finishing = 0;
    {
      memory_env e;
      lay_out(e, GetParam());
      e.stop({kill + 1, false, unflushed_text::kept, ""});
      run(e, GetParam().no_exchange);
      e.restart();
      const size_t before = e.operations().size();
      run(e, GetParam().no_exchange);
      finishing = e.operations().size() - before;
    }
    for (uint64_t k = 1; k <= finishing; ++k, ++cuts) {
      memory_env e;
      lay_out(e, GetParam());
      e.stop({kill + 1, false, unflushed_text::kept, ""});
      run(e, GetParam().no_exchange);
      e.restart();
      e.stop({k, true, GetParam().keeps, ""});
      run(e, GetParam().no_exchange);
      ASSERT_TRUE(e.stopped());
      const std::string broken = broken_after(e, clean, GetParam().no_exchange);
      EXPECT_EQ(broken, "") << "killed before " << operations_[kill].kind << " " << operations_[kill].path
                            << ", then the power lost at the finishing run's " << k << " of " << finishing;
    }
  }
  std::printf("[ %s ] %zu kills after the journal, %zu power losses while it was finished\n", GetParam().name,
              removed - written, cuts);
}

// The flushes of one whole run, in the order the invariants of the commit
// (commit/commit_plan.h) give them: dropping one, or moving it after the
// step it protects, breaks one of these checks.
TEST_P(power_cut, flushes_of_a_whole_run_come_before_the_steps_they_protect) {
  const run_outcome clean = clean_run();
  const timeline t(operations_);
  ASSERT_GT(t.size(), 0u);
  const auto [journal_new, journal_renamed] = t.put_in_place(journal_path);
  ASSERT_NE(journal_renamed, timeline::none) << "the journal is not renamed into place, its directory flushed";
  const size_t journal_made = t.first("create", journal_new);
  ASSERT_NE(journal_made, timeline::none);

  // 7: every prepared listing, and the name of it in its directory, is
  // durable before the journal is written.
  size_t prepared = 0;
  for (size_t i = 0; i < journal_made; ++i) {
    const memory_operation& op = t.at(i);
    if (op.kind != "create") continue;
    ++prepared;
    const size_t synced = t.first("sync", op.path, i);
    EXPECT_LT(synced, journal_made) << "7: " << op.path << " is not flushed before the journal is written";
    EXPECT_LT(t.first("sync_dir", directory_of(op.path), synced), journal_made)
        << "7: the directory of " << op.path << " is not flushed before the journal is written";
  }
  EXPECT_EQ(prepared, listings.size()) << "7: a prepared listing for each listing";

  // 8: the journal is flushed before it is renamed into place, and that
  // rename flushes its directory; nothing it names changes before.
  EXPECT_LT(t.first("sync", journal_new), journal_renamed) << "8: the journal is not flushed before its rename";
  std::vector<std::string> named = {status_path, top_path, ledger_path, log_path};
  for (const std::string& listing : listings) {
    named.push_back(listing);
    named.push_back(directory_of(listing) + "/FILES.BAK");
    named.push_back(directory_of(listing) + "/TEMP.SWP");
  }
  for (size_t i = 0; i < journal_renamed; ++i) {
    for (const std::string& path : named) {
      EXPECT_TRUE(t.at(i).path != path && t.at(i).to != path)
          << "8: " << t.at(i).kind << " " << path << " before the journal is in place";
    }
  }

  // 13: the directory of every listing is flushed after its exchange (or
  // renames) and before the first written file.
  const auto [top_new, top_renamed] = t.put_in_place(top_path);
  const size_t first_written = t.first("create", top_new);
  ASSERT_NE(first_written, timeline::none);
  for (const std::string& listing : listings) {
    const size_t exchanged = GetParam().no_exchange ? t.last("rename", listing) : t.last("exchange_unflushed", listing);
    ASSERT_NE(exchanged, timeline::none) << listing;

    EXPECT_LT(t.first("sync_dir", directory_of(listing), exchanged), first_written)
        << "13: the directory of " << listing << " is not flushed after its exchange, before the files written";
  }

  // 15: the top list, then the status file, each flushed before it is
  // renamed into place, its directory flushed then.
  size_t status_renamed = 0;
  for (const std::string& path : {top_path, status_path}) {
    const auto [made, renamed] = t.put_in_place(path);
    ASSERT_NE(renamed, timeline::none) << path << " is not renamed into place, its directory flushed";
    EXPECT_LT(t.first("sync", made), renamed) << "15: " << path << " is not flushed before its rename";
    EXPECT_GT(renamed, status_renamed) << "15: " << path << " out of order";
    status_renamed = renamed;
  }
  // 16: the lines added to the download log follow the status file and are
  // flushed.
  const size_t logged = t.last("append", log_path);
  ASSERT_NE(logged, timeline::none);
  EXPECT_GT(logged, status_renamed) << "16: the log's lines come before the status file";
  const size_t log_synced = t.first("sync", log_path, logged);
  // 17: the ledger is last, flushed before it is renamed into place (or
  // removed when nothing is owed).
  const auto [ledger_new, ledger_renamed] = t.put_in_place(ledger_path);
  const size_t ledger_done = GetParam().owes ? ledger_renamed : t.first("remove", ledger_path);
  ASSERT_NE(ledger_done, timeline::none) << "17: the ledger is neither written nor removed";
  if (GetParam().owes) {
    EXPECT_LT(t.first("sync", ledger_new), ledger_renamed) << "17: the ledger is not flushed before its rename";
  }
  EXPECT_LT(log_synced, ledger_done) << "16: the download log is not flushed before the ledger";

  // 18: the journal goes only when all of that is durable.
  const size_t journal_removed = t.first("remove", journal_path);
  ASSERT_NE(journal_removed, timeline::none);
  EXPECT_GT(journal_removed, ledger_done) << "18: the journal is removed before the ledger is done";
  EXPECT_GT(journal_removed, log_synced) << "18: the journal is removed before the download log is flushed";
}

INSTANTIATE_TEST_SUITE_P(
    boards, power_cut,
    testing::Values(board_case{"exchange_unflushed_lost", "", false, false, unflushed_text::lost},
                    board_case{"exchange_unflushed_half_kept", "", false, false, unflushed_text::half_kept},
                    board_case{"exchange_unflushed_kept", "", false, false, unflushed_text::kept},
                    board_case{"three_renames_unflushed_lost", "", false, true, unflushed_text::lost},
                    board_case{"no_backups_unflushed_lost", "NOBAKFILES\n", false, false, unflushed_text::lost},
                    board_case{"owed_ledger_unflushed_lost", "", true, false, unflushed_text::lost},
                    board_case{"owed_ledger_unflushed_half_kept", "", true, false, unflushed_text::half_kept}),
    [](const testing::TestParamInfo<board_case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallier

// A wrapper changes nothing but what it overrides: a whole run through a
// plain env_wrapper makes the very calls the run makes without it, so that
// a method the wrapper does not forward (its default then calls others, or
// says something else) shows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "area_dat.h"
#include "board_env.h"
#include "harness.h"
#include "in_process_run.h"

namespace tallier {
namespace {

using e2e::dos;

// Records every call made to it, one line each, and forwards it. The new
// files' names end at random: each is recorded as the name it was made
// beside and its place among those. Calls may come from several threads.
class recording_env : public env {
 public:
  explicit recording_env(env& target) : target_(target) {}

  // The calls made, sorted: threads make them in any order.
  std::multiset<std::string> calls() const {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }
  // The calls of one method.
  size_t made(const std::string& method) const {
    std::lock_guard<std::mutex> hold(lock_);
    size_t n = 0;
    for (const std::string& call : calls_) n += call.compare(0, method.size() + 1, method + " ") == 0;
    return n;
  }

  io_status open_sequential(const std::string& p, std::unique_ptr<sequential_file>* f) override {
    record("open_sequential", {p});
    return target_.open_sequential(p, f);
  }
  io_status open_random(const std::string& p, std::unique_ptr<random_access_file>* f) override {
    record("open_random", {p});
    return target_.open_random(p, f);
  }
  io_status open_private(const std::string& p, std::unique_ptr<sequential_file>* f) override {
    record("open_private", {p});
    return target_.open_private(p, f);
  }
  io_status create_unique(const std::string& beside, const file_attributes* like,
                          std::unique_ptr<writable_file>* f, std::string* created) override {
    record("create_unique", {beside});
    const io_status s = target_.create_unique(beside, like, f, created);
    if (s.ok()) {
      std::lock_guard<std::mutex> hold(lock_);
      created_[*created] = beside + " new " + std::to_string(++made_beside_[beside]);
    }
    return s;
  }
  io_status open_append(const std::string& p, std::unique_ptr<writable_file>* f) override {
    record("open_append", {p});
    return target_.open_append(p, f);
  }
  io_status attributes(const std::string& p, file_attributes* a) override {
    record("attributes", {p});
    return target_.attributes(p, a);
  }
  io_status read_link(const std::string& p, std::string* t, uint32_t* owner,
                      file_identity* named) override {
    record("read_link", {p});
    return target_.read_link(p, t, owner, named);
  }
  io_status rename_no_replace(const std::string& a, const std::string& b) override {
    record("rename_no_replace", {a, b});
    return target_.rename_no_replace(a, b);
  }
  io_status rename_replace(const std::string& a, const std::string& b) override {
    record("rename_replace", {a, b});
    return target_.rename_replace(a, b);
  }
  io_status exchange(const std::string& a, const std::string& b) override {
    record("exchange", {a, b});
    return target_.exchange(a, b);
  }
  io_status rename_replace_unflushed(const std::string& a, const std::string& b) override {
    record("rename_replace_unflushed", {a, b});
    return target_.rename_replace_unflushed(a, b);
  }
  io_status exchange_unflushed(const std::string& a, const std::string& b) override {
    record("exchange_unflushed", {a, b});
    return target_.exchange_unflushed(a, b);
  }
  void sync_directory(const std::string& d) override {
    record("sync_directory", {d});
    target_.sync_directory(d);
  }
  io_status sync_file(const std::string& p) override {
    record("sync_file", {p});
    return target_.sync_file(p);
  }
  void sync_files(const std::vector<std::string>& p, std::vector<io_status>* results) override {
    record("sync_files", p);
    target_.sync_files(p, results);
  }
  void sync_directories(const std::vector<std::string>& d) override {
    record("sync_directories", d);
    target_.sync_directories(d);
  }
  io_status remove(const std::string& p) override {
    record("remove", {p});
    return target_.remove(p);
  }
  io_status remove_if_owned(const std::string& p) override {
    record("remove_if_owned", {p});
    return target_.remove_if_owned(p);
  }
  io_status list_dir(const std::string& d, std::vector<std::string>* n) override {
    record("list_dir", {d});
    return target_.list_dir(d, n);
  }
  io_status identify(const std::string& p, file_identity* id) override {
    record("identify", {p});
    return target_.identify(p, id);
  }
  io_status lock_file(const std::string& p, std::unique_ptr<file_lock>* l) override {
    record("lock_file", {p});
    return target_.lock_file(p, l);
  }
  bool exists(const std::string& p) override {
    record("exists", {p});
    return target_.exists(p);
  }
  io_status may_write(const std::string& p) override {
    record("may_write", {p});
    return target_.may_write(p);
  }
  io_status real_path(const std::string& p, std::string* r) override {
    record("real_path", {p});
    return target_.real_path(p, r);
  }
  const char* get_env(const char* name) override {
    record("get_env", {name});
    return target_.get_env(name);
  }
  int64_t now_seconds() override {
    record("now_seconds", {});
    return target_.now_seconds();
  }
  uint64_t available_memory() override {
    record("available_memory", {});
    return target_.available_memory();
  }
  unsigned concurrency() const override {
    record("concurrency", {});
    return target_.concurrency();
  }

 private:
  void record(const std::string& method, const std::vector<std::string>& paths) const {
    std::lock_guard<std::mutex> hold(lock_);
    std::string call = method + " ";
    for (const std::string& path : paths) {
      auto made = created_.find(path);
      call += "[" + (made == created_.end() ? path : made->second) + "]";
    }
    calls_.insert(call);
  }

  env& target_;
  mutable std::mutex lock_;
  mutable std::multiset<std::string> calls_;
  std::map<std::string, std::string> created_;
  std::map<std::string, unsigned> made_beside_;
};

// Two listings, a download log and a colour top list, so that the run makes
// every kind of call it can: the exchanges, the flushes side by side, the
// appends.
file_tree board_files(const std::string& more) {
  return {
      {"TALLIER.CFG", dos("LOGFILE C:\\MAX\\MAX.LOG\n"
                          "MAILERTYPE NONE\n"
                          "AREAFILE C:\\MAX\\AREA.DAT\n"
                          "STATUSFILE C:\\TALLIER.DAT\n"
                          "TOPOUTPUT C:\\TOPLIST.TXT\n"
                          "TOPANSI C:\\TOPLIST.ANS\n"
                          "DLLOG C:\\TALLIER.LOG\n" +
                          more)},
      {"MAX/AREA.DAT", e2e::area_dat({{"Utilities", "C:\\FILES\\UTIL\\", ""},
                                      {"Games", "C:\\FILES\\GAMES\\", ""}})},
      {"MAX/MAX.LOG", dos("= 05 Oct 09:41:07 MAX1 DL-Z C:\\FILES\\UTIL\\EDITOR.ZIP\n"
                          "= 06 Oct 10:00:00 MAX1 DL-Z C:\\FILES\\GAMES\\CHESS.ARJ\n")},
      {"FILES/UTIL/FILES.BBS", dos("EDITOR.ZIP   <12> Full-screen text editor\n")},
      {"FILES/GAMES/FILES.BBS", dos("CHESS.ARJ  [3] Chess\n")},
      // The listings hold counts: a run counts every download only with a
      // status file there.
      {"TALLIER.DAT", ""},
  };
}

// What a run makes, through a plain wrapper or not: its board left and
// its calls.
struct recorded_run {
  board_run run;
  std::multiset<std::string> calls;
};

recorded_run run_recorded(const in_process_board& board, const std::string& more, bool wrapped) {
  board.lay_out(board_files(more));
  board_env files(board.root().string());
  recording_env recorder(files);
  env_wrapper wrapper(recorder);
  recorded_run r;
  r.run = board.run(wrapped ? static_cast<env&>(wrapper) : recorder, {"-cC:\\TALLIER.CFG"});
  r.calls = recorder.calls();
  return r;
}

TEST(env_wrapper, a_wrapper_that_overrides_nothing_makes_the_calls_of_the_bare_env) {
  in_process_board board("wrapper");
  for (const char* mode : {"", "TESTMODE\n", "NOBAKFILES\n"}) {
    const recorded_run bare = run_recorded(board, mode, false);
    ASSERT_EQ(bare.run.exit_code, 0) << mode << bare.run.out << bare.run.err;
    const recorded_run wrapped = run_recorded(board, mode, true);
    EXPECT_EQ(wrapped.run.exit_code, bare.run.exit_code) << mode;
    EXPECT_EQ(wrapped.run.files, bare.run.files) << mode;
    EXPECT_EQ(wrapped.calls, bare.calls) << mode;
  }
}

// The bare run makes the calls a wrapper that did not forward them would
// turn into others: without them the comparison above would prove nothing.
TEST(env_wrapper, the_compared_run_makes_the_calls_a_wrapper_could_lose) {
  in_process_board board("wrapper-calls");
  board.lay_out(board_files(""));
  board_env files(board.root().string());
  recording_env recorder(files);
  const board_run r = board.run(recorder, {"-cC:\\TALLIER.CFG"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const char* method : {"exchange_unflushed", "rename_replace_unflushed", "sync_files",
                             "sync_directories", "concurrency"}) {
    EXPECT_GT(recorder.made(method), 0u) << method;
  }
}

}  // namespace
}  // namespace tallier

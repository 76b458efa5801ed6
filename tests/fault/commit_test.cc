// The journal and its commit: a journal is recognised only whole; applying
// it, killed at any operation and applied again, ends as one whole apply; a
// listing changed since it was read or whose exchange fails keeps its counts
// in the ledger; and the run lock admits one holder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "../unit/console_capture.h"
#include "core/owed_ledger.h"
#include "fault_env.h"
#include "memory_env.h"
#include "platform/commit.h"

namespace tallier {
namespace {

const std::string journal_path = "/TALLIER.JNL";
const std::string old_text = "A.ZIP  Old\r\n";
const std::string new_text = "A.ZIP  <3> Old\r\n";

pending_exchange exchange_of(memory_env& e, const std::string& dir, bool remove_backup) {
  pending_exchange x;
  x.listing = dir + "/FILES.BBS";
  x.backup = dir + "/FILES.BAK";
  x.swap = dir + "/TEMP.SWP";
  x.prepared = dir + "/FILES.BBS.new";
  x.listing_name = "C:" + dir + "\\FILES.BBS";
  e.put(x.listing, old_text);
  e.put(x.prepared, new_text);
  e.identify(x.listing, &x.old_listing);
  e.identify(x.prepared, &x.new_listing);
  x.remove_backup = remove_backup;
  owed_counts counts{{"A.ZIP", 3}};
  owed_ledger::append_section(x.owed, x.listing, counts);
  return x;
}

// A board with two listings to exchange, the status file and the ledger to
// write.
journal board_journal(memory_env& e, bool remove_backup) {
  journal j;
  j.exchanges.push_back(exchange_of(e, "/ONE", remove_backup));
  j.exchanges.push_back(exchange_of(e, "/TWO", remove_backup));
  e.put("/ONE/FILES.BAK", "older backup\r\n");
  j.writes.push_back({"/TOPLIST.TXT", "TOPLIST.TXT", "top\n", false});
  j.writes.push_back({"/TALLIER.DAT", "TALLIER.DAT", "status\n", true});
  j.ledger = {"/TALLIER.OWE", "TALLIER.OWE", "", true};
  e.put("/TALLIER.OWE", "listing /ONE/FILES.BBS\r\nA.ZIP 2\r\n");
  return j;
}

std::string text_of(const memory_env& e, const std::string& path) {
  const std::string* text = e.get(path);
  return text == nullptr ? "(missing)" : *text;
}

TEST(journal, round_trip_and_every_cut_refused) {
  memory_env e;
  journal j = board_journal(e, true);
  constexpr char odd[] = "bytes\0\n\r\x1A of all kinds";
  j.exchanges[1].owed = std::string(odd, sizeof odd - 1);
  const std::string text = encode_journal(j);
  journal back;
  ASSERT_TRUE(decode_journal(text, &back));
  EXPECT_EQ(encode_journal(back), text);
  ASSERT_EQ(back.exchanges.size(), 2u);
  EXPECT_EQ(back.exchanges[1].owed, j.exchanges[1].owed);
  EXPECT_TRUE(back.exchanges[1].old_listing.same_version(j.exchanges[1].old_listing));
  EXPECT_TRUE(back.exchanges[0].remove_backup);
  EXPECT_EQ(back.writes[1].text, "status\n");
  EXPECT_TRUE(back.writes[1].keeps_counts);
  EXPECT_FALSE(back.writes[0].keeps_counts);
  for (size_t n = 0; n < text.size(); ++n) {
    EXPECT_FALSE(decode_journal(text.substr(0, n), &back)) << "cut at " << n;
  }
  for (size_t i = 0; i < text.size(); i += 7) {
    std::string flipped = text;
    flipped[i] ^= 0x20;
    EXPECT_FALSE(decode_journal(flipped, &back)) << "byte " << i << " changed";
  }
}

TEST(journal, written_whole_and_read_back) {
  memory_env e;
  const journal j = board_journal(e, false);
  ASSERT_TRUE(write_journal(e, journal_path, j).ok());
  EXPECT_EQ(e.get(journal_path + ".new"), nullptr);
  journal back;
  io_status error;
  EXPECT_EQ(read_journal(e, journal_path, &back, &error), journal_read::whole);
  EXPECT_EQ(encode_journal(back), encode_journal(j));
  e.put(journal_path, encode_journal(j).substr(0, 40));
  EXPECT_EQ(read_journal(e, journal_path, &back, &error), journal_read::incomplete);
  e.remove(journal_path);
  EXPECT_EQ(read_journal(e, journal_path, &back, &error), journal_read::none);
  EXPECT_TRUE(error.ok());
}

struct apply_case {
  const char* name;
  bool no_exchange;
  bool remove_backup;
};

void PrintTo(const apply_case& c, std::ostream* os) { *os << c.name; }

class apply_journal_test : public testing::TestWithParam<apply_case> {};

// The files of a board after a whole apply.
std::vector<std::string> end_state(const memory_env& e) {
  std::vector<std::string> files;
  for (const char* path : {"/ONE/FILES.BBS", "/ONE/FILES.BAK", "/ONE/TEMP.SWP", "/ONE/FILES.BBS.new",
                           "/TWO/FILES.BBS", "/TWO/FILES.BAK", "/TWO/TEMP.SWP", "/TWO/FILES.BBS.new",
                           "/TOPLIST.TXT", "/TALLIER.DAT", "/TALLIER.OWE", "/TALLIER.JNL"}) {
    files.push_back(std::string(path) + ": " + text_of(e, path));
  }
  return files;
}

TEST_P(apply_journal_test, killed_at_every_operation_then_applied_again_ends_as_one_apply) {
  const apply_case& c = GetParam();
  memory_env clean_env;
  const journal clean_journal = board_journal(clean_env, c.remove_backup);
  ASSERT_TRUE(write_journal(clean_env, journal_path, clean_journal).ok());
  fault_env counting(clean_env, {}, c.no_exchange);
  console_capture clean_console;
  const commit_outcome clean = apply_journal(counting, clean_console.con(), journal_path, clean_journal);
  ASSERT_TRUE(clean.finished) << clean_console.err();
  EXPECT_FALSE(clean.failed) << clean_console.err();
  EXPECT_FALSE(clean.owed);
  const std::vector<std::string> want = end_state(clean_env);
  EXPECT_EQ(text_of(clean_env, "/ONE/FILES.BBS"), new_text);
  EXPECT_EQ(text_of(clean_env, "/ONE/FILES.BAK"), c.remove_backup ? "(missing)" : old_text);
  EXPECT_EQ(text_of(clean_env, "/TALLIER.DAT"), "status\r\n");
  EXPECT_EQ(clean_env.get("/TALLIER.OWE"), nullptr);
  EXPECT_EQ(clean_env.get(journal_path), nullptr);

  const size_t total = counting.operations().size();
  for (uint64_t k = 1; k <= total; ++k) {
    memory_env e;
    const journal j = board_journal(e, c.remove_backup);
    ASSERT_TRUE(write_journal(e, journal_path, j).ok());
    fault_env dying(e, fault{"", k, EIO, true}, c.no_exchange);
    console_capture killed;
    apply_journal(dying, killed.con(), journal_path, j);
    // The next run finds the journal and finishes it.
    journal found;
    io_status error;
    ASSERT_EQ(read_journal(e, journal_path, &found, &error), journal_read::whole) << "killed at " << k;
    fault_env no_faults(e, {}, c.no_exchange);
    console_capture next;
    const commit_outcome finished = apply_journal(no_faults, next.con(), journal_path, found);
    EXPECT_TRUE(finished.finished) << "killed at " << k;
    EXPECT_FALSE(finished.owed) << "killed at " << k << ": " << next.err();
    EXPECT_EQ(end_state(e), want) << "killed at operation " << k << " of " << total << ": "
                                  << dying.operations()[k - 1].kind << " "
                                  << dying.operations()[k - 1].path;
  }
}

INSTANTIATE_TEST_SUITE_P(modes, apply_journal_test,
                         testing::Values(apply_case{"exchange", false, false},
                                         apply_case{"fallback", true, false},
                                         apply_case{"exchange_nobak", false, true},
                                         apply_case{"fallback_nobak", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(apply_journal, listing_changed_since_read_keeps_its_text_and_owes_its_counts) {
  memory_env e;
  const journal j = board_journal(e, false);
  const std::string appended = old_text + "NEW.ZIP  Uploaded meanwhile\r\n";
  e.put("/TWO/FILES.BBS", appended);
  console_capture con;
  const commit_outcome outcome = apply_journal(e, con.con(), journal_path, j);
  EXPECT_TRUE(outcome.failed);
  EXPECT_TRUE(outcome.owed);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(con.err(), "* Listing changed during the run, counts kept for the next run: C:/TWO\\FILES.BBS\n");
  EXPECT_EQ(text_of(e, "/TWO/FILES.BBS"), appended);
  EXPECT_EQ(e.get("/TWO/FILES.BBS.new"), nullptr);
  EXPECT_EQ(text_of(e, "/ONE/FILES.BBS"), new_text);
  EXPECT_EQ(text_of(e, "/TALLIER.OWE"), "listing /TWO/FILES.BBS\r\nA.ZIP 3\r\n");
}

TEST(apply_journal, refused_exchange_owes_until_a_later_apply_makes_it) {
  memory_env e;
  const journal j = board_journal(e, false);
  class refuse : public env_wrapper {
   public:
    using env_wrapper::env_wrapper;
    io_status exchange(const std::string&, const std::string&) override { return io_status{EPERM}; }
  } no_exchange(e);
  console_capture con;
  const commit_outcome refused = apply_journal(no_exchange, con.con(), journal_path, j);
  EXPECT_TRUE(refused.failed);
  EXPECT_TRUE(refused.owed);
  EXPECT_EQ(text_of(e, "/ONE/FILES.BBS"), old_text);
  EXPECT_EQ(text_of(e, "/TALLIER.OWE"),
            "listing /ONE/FILES.BBS\r\nA.ZIP 3\r\nlisting /TWO/FILES.BBS\r\nA.ZIP 3\r\n");
  // The same journal applied again (as after a kill before its removal):
  // the exchanges are made now and nothing is owed.
  console_capture again;
  const commit_outcome made = apply_journal(e, again.con(), journal_path, j);
  EXPECT_FALSE(made.failed) << again.err();
  EXPECT_FALSE(made.owed);
  EXPECT_EQ(text_of(e, "/ONE/FILES.BBS"), new_text);
  EXPECT_EQ(e.get("/TALLIER.OWE"), nullptr);
}

TEST(apply_journal, status_file_not_written_keeps_the_journal) {
  memory_env e;
  const journal j = board_journal(e, false);
  ASSERT_TRUE(write_journal(e, journal_path, j).ok());
  class no_status : public env_wrapper {
   public:
    using env_wrapper::env_wrapper;
    io_status rename_replace(const std::string& a, const std::string& b) override {
      return b == "/TALLIER.DAT" ? io_status{ENOSPC} : target_.rename_replace(a, b);
    }
  } full(e);
  console_capture con;
  const commit_outcome outcome = apply_journal(full, con.con(), journal_path, j);
  EXPECT_FALSE(outcome.finished);
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(con.err(), "* Unable to open: TALLIER.DAT for output!\n");
  EXPECT_NE(e.get(journal_path), nullptr);
  EXPECT_EQ(text_of(e, "/ONE/FILES.BBS"), new_text);
}

TEST(owed_ledger, sections_add_up_by_name_ignoring_case) {
  const owed_ledger ledger(
      "listing /A/FILES.BBS\nX.ZIP 2\nx.zip 3\nbad line\nY.ZIP notanumber\n"
      "listing /B/FILES.BBS\nZ.ZIP 4294967295\nlisting /A/FILES.BBS\nX.ZIP 4294967295\n"
      "listing /C/FILES.BBS\n");
  ASSERT_NE(ledger.owed_to("/A/FILES.BBS"), nullptr);
  EXPECT_EQ(*ledger.owed_to("/A/FILES.BBS"), (owed_counts{{"X.ZIP", max_count}}));
  EXPECT_EQ(*ledger.owed_to("/B/FILES.BBS"), (owed_counts{{"Z.ZIP", max_count}}));
  EXPECT_EQ(ledger.owed_to("/C/FILES.BBS"), nullptr);
  EXPECT_EQ(ledger.text_without([](const std::string& l) { return l == "/A/FILES.BBS"; }),
            "listing /B/FILES.BBS\nZ.ZIP 4294967295\n");
  EXPECT_TRUE(owed_ledger("").empty());
}

TEST(run_lock, one_holder_at_a_time_on_the_real_system) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tallier-lock-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "TALLIER.LCK").string();
  for (env* e : {&env::system(), static_cast<env*>(new memory_env)}) {
    std::unique_ptr<file_lock> first, second;
    ASSERT_TRUE(e->lock_file(path, &first).ok());
    EXPECT_EQ(e->lock_file(path, &second).error, EWOULDBLOCK);
    first.reset();
    EXPECT_TRUE(e->lock_file(path, &second).ok());
    EXPECT_TRUE(e->exists(path));
    if (e != &env::system()) delete e;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tallier

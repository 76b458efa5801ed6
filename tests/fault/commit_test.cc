// The journal and its commit: a journal is recognised only whole; applying
// it, killed at any operation and applied again, ends as one whole apply
// (the download log gets its lines once); a
// listing changed since it was read or whose exchange fails keeps its counts
// in the ledger; and the run lock admits one holder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "console_capture.h"
#include "core/owed_ledger.h"
#include "fault_env.h"
#include "board.h"
#include "memory_env.h"
#include "commit/commit.h"
#include "platform/dos_text.h"
#include "platform/temporary_files.h"

namespace tallier {
namespace {

const std::string journal_path = "/TALLIER.JNL";
const std::string old_text = "A.ZIP  Old\r\n";
// The <3> agrees with the 3 counts owed for A.ZIP in exchange_of, so a listing that is exchanged
// and a listing that is owed stand for the same downloads.
const std::string new_text = "A.ZIP  <3> Old\r\n";

// Puts a listing and its prepared replacement into the given directory of e and describes their
// exchange. The name for messages mixes both kinds of slash: "/TWO" gives C:/TWO\FILES.BBS, the
// text that a later test expects on the console.
pending_exchange exchange_of(memory_env& e, const std::string& dir, bool remove_backup) {
  pending_exchange x;
  x.listing = dir + "/FILES.BBS";
  x.backup = dir + "/FILES.BAK";
  x.swap = dir + "/TEMP.SWP";
  x.prepared = dir + "/FILES.BBS.new";
  x.listing_name = "C:" + dir + "\\FILES.BBS";
  e.put(x.listing, old_text);
  e.put(x.prepared, new_text);
  // The identities must be taken after both files are put. A later change to the listing then no
  // longer matches old_listing, which is how the apply notices it.
  e.identify(x.listing, &x.old_listing);
  e.identify(x.prepared, &x.new_listing);
  x.remove_backup = remove_backup;
  owed_counts counts{{"A.ZIP", 3}};
  // The owed section is prepared in advance as text. If the exchange cannot be made, this text
  // goes into the ledger, and the counts are not lost.
  owed_ledger::append_section(x.owed, x.listing, counts);
  return x;
}

// A board with two listings to exchange, the status file and the ledger to
// write, and lines to add to the download log.
journal board_journal(memory_env& e, bool remove_backup) {
  journal j;
  j.place = {journal_path, {7, 11, 0, 0}, "C /srv/bbs\n"};
  j.exchanges.push_back(exchange_of(e, "/ONE", remove_backup));
  j.exchanges.push_back(exchange_of(e, "/TWO", remove_backup));
  // Only /ONE has an older backup, so one exchange must replace a backup and the other must create
  // one.
  e.put("/ONE/FILES.BAK", "older backup\r\n");
  j.writes.push_back({"/TOPLIST.TXT", "TOPLIST.TXT", "top\n", false});
  // The last value is keeps_counts: true for the status file, false for the top list.
  j.writes.push_back({"/TALLIER.DAT", "TALLIER.DAT", "status\n", true});
  e.put("/TALLIER.LOG", "older line\r\n");
  // 12 is the size of the log before the lines are added: "older line" is 10 bytes and its line
  // end 2. The value must follow any change to the text put one line above.
  j.appends.push_back({"/TALLIER.LOG", "TALLIER.LOG", "LINE ONE\r\nLINE TWO\r\n", 12});
  // The ledger text is empty, so the 2 counts on disk for /ONE count as settled: after a clean
  // apply no ledger file is left. Sections of exchanges that fail are added to this text.
  j.ledger = {"/TALLIER.OWE", "TALLIER.OWE", "", true};
  e.put("/TALLIER.OWE", "listing /ONE/FILES.BBS\r\nA.ZIP 2\r\n");
  return j;
}

// Gives a missing file a text of its own, so that it cannot be mistaken for an empty one in a
// comparison.
std::string text_of(const memory_env& e, const std::string& path) {
  const std::string* text = e.get(path);
  return text == nullptr ? "(missing)" : *text;
}

TEST(journal, round_trip_and_every_cut_refused) {
  memory_env e;
  journal j = board_journal(e, true);
  constexpr char odd[] = "bytes\0\n\r\x1A of all kinds";
  // The length is passed explicitly because the text holds a zero byte, where a plain C string
  // would end. The 1 taken off is the terminator.
  j.exchanges[1].owed = std::string(odd, sizeof odd - 1);
  const std::string text = encode_journal(j);
  journal back;
  ASSERT_EQ(decode_journal(text, &back), journal_text::whole);
  // Equal encodings compare the fields in one go, but would not show a field that both the encoder
  // and the decoder leave out. The checks that follow look at single fields for that reason.
  EXPECT_EQ(encode_journal(back), text);
  EXPECT_EQ(back.place.path, j.place.path);
  EXPECT_TRUE(back.place.directory.same_file(j.place.directory));
  EXPECT_EQ(back.place.drives, j.place.drives);
  ASSERT_EQ(back.exchanges.size(), 2u);
  EXPECT_EQ(back.exchanges[1].owed, j.exchanges[1].owed);
  EXPECT_TRUE(back.exchanges[1].old_listing.same_version(j.exchanges[1].old_listing));
  EXPECT_TRUE(back.exchanges[0].remove_backup);
  EXPECT_EQ(back.writes[1].text, "status\n");
  EXPECT_TRUE(back.writes[1].keeps_counts);
  EXPECT_FALSE(back.writes[0].keeps_counts);
  ASSERT_EQ(back.appends.size(), 1u);
  EXPECT_EQ(back.appends[0].text, "LINE ONE\r\nLINE TWO\r\n");
  EXPECT_EQ(back.appends[0].size_before, 12u);
  // The cuts run from the empty text up to one byte short of the whole. A journal that lost its
  // end while being written must not pass for a shorter valid one.
  for (size_t n = 0; n < text.size(); ++n) {
    EXPECT_EQ(decode_journal(text.substr(0, n), &back), journal_text::damaged) << "cut at " << n;
  }
  for (size_t i = 0; i < text.size(); i += 7) {
    std::string flipped = text;
    // Flipping one bit keeps the length the same, so the lengths in the text cannot reveal the
    // change unless a digit of one is hit. Every seventh byte is tried.
    flipped[i] ^= 0x20;
    EXPECT_EQ(decode_journal(flipped, &back), journal_text::damaged) << "byte " << i << " changed";
  }
  // A journal of the format before places is told apart, whole or not.
  std::string first = text;
  // Only the first line is replaced, so the rest no longer fits it. The version must be decided
  // from that line, before any check of the whole text.
  first.replace(0, first.find('\n'), "TALLIER journal 1");
  EXPECT_EQ(decode_journal(first, &back), journal_text::earlier_version);
  // The first line and its line end take 18 bytes, so a cut at 30 leaves the line itself intact.
  EXPECT_EQ(decode_journal(first.substr(0, 30), &back), journal_text::earlier_version);
}

// A file's identity is one field of four decimal numbers, blank-separated,
// the last one signed: the text a journal left by an earlier run holds.
TEST(journal, identity_written_as_four_decimal_numbers) {
  journal j;
  j.place.directory = {UINT64_MAX, 0, UINT64_MAX, INT64_MIN};
  // The number before the field is its length: 20 digits, a 0, 20 digits, 19 digits with a minus
  // sign, and 3 blanks make 64. The extreme values show that nothing is narrowed or loses its
  // sign.
  EXPECT_NE(encode_journal(j).find("\n64\n18446744073709551615 0 18446744073709551615 -9223372036854775808\n"),
            std::string::npos);
  j.place.directory = {7, 11, 0, 1234};
  EXPECT_NE(encode_journal(j).find("\n11\n7 11 0 1234\n"), std::string::npos);
}

TEST(journal, written_whole_and_read_back) {
  memory_env e;
  const journal j = board_journal(e, false);
  ASSERT_TRUE(write_journal(e, journal_path, j).ok());
  // The journal is written under a temporary name first. No such name may be left once it stands
  // under its own.
  for (const auto& [path, text] : e.files()) EXPECT_FALSE(is_temporary_name(path)) << path;
  journal back;
  io_status error;
  EXPECT_EQ(read_journal(e, journal_path, &back, &error), journal_read::whole);
  EXPECT_EQ(encode_journal(back), encode_journal(j));
  // A cut journal on disk is told apart from a missing one: the first reads as damaged, the second
  // as none. A missing journal is the normal case, so it leaves no error behind.
  e.put(journal_path, encode_journal(j).substr(0, 40));
  EXPECT_EQ(read_journal(e, journal_path, &back, &error), journal_read::damaged);
  e.remove(journal_path);
  EXPECT_EQ(read_journal(e, journal_path, &back, &error), journal_read::none);
  EXPECT_TRUE(error.ok());
}

struct apply_case {
  const char* name;
  // Passed to fault_env to take away the direct exchange of two files, so that the apply has to
  // reach the same end by its fallback.
  bool no_exchange;
  bool remove_backup;
};

// GoogleTest finds this by the argument's type and prints the case by its name. Without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const apply_case& c, std::ostream* os) { *os << c.name; }

class apply_journal_test : public testing::TestWithParam<apply_case> {};

// The files of a board after a whole apply.
std::vector<std::string> end_state(const memory_env& e) {
  std::vector<std::string> files;
  // The swap and prepared files and the journal are in the list too, so a file left over shows as
  // a difference, just as a wrong text does.
  for (const char* path : {"/ONE/FILES.BBS", "/ONE/FILES.BAK", "/ONE/TEMP.SWP", "/ONE/FILES.BBS.new",
                           "/TWO/FILES.BBS", "/TWO/FILES.BAK", "/TWO/TEMP.SWP", "/TWO/FILES.BBS.new",
                           "/TOPLIST.TXT", "/TALLIER.DAT", "/TALLIER.OWE", "/TALLIER.JNL",
                           "/TALLIER.LOG"}) {
    files.push_back(std::string(path) + ": " + text_of(e, path));
  }
  return files;
}

TEST_P(apply_journal_test, killed_at_every_operation_then_applied_again_ends_as_one_apply) {
  const apply_case& c = GetParam();
  memory_env clean_env;
  const journal clean_journal = board_journal(clean_env, c.remove_backup);
  ASSERT_TRUE(write_journal(clean_env, journal_path, clean_journal).ok());
  // With no fault set, this environment just records the operations. Their number is the count of
  // points at which the loop below kills the apply.
  fault_env counting(clean_env, {}, c.no_exchange);
  console_capture clean_console;
  const commit_outcome clean = apply_journal(counting, clean_console.con(), journal_path, clean_journal);
  ASSERT_TRUE(clean.finished) << clean_console.err();
  EXPECT_FALSE(clean.failed) << clean_console.err();
  EXPECT_FALSE(clean.owed);
  const std::vector<std::string> want = end_state(clean_env);
  EXPECT_EQ(text_of(clean_env, "/ONE/FILES.BBS"), new_text);
  EXPECT_EQ(text_of(clean_env, "/ONE/FILES.BAK"), c.remove_backup ? "(missing)" : old_text);
  // The line end became CR LF on the way to disk. The log lines already had theirs in the journal
  // and must not get a second CR.
  EXPECT_EQ(text_of(clean_env, "/TALLIER.DAT"), "status\r\n");
  EXPECT_EQ(text_of(clean_env, "/TALLIER.LOG"), "older line\r\nLINE ONE\r\nLINE TWO\r\n");
  EXPECT_EQ(clean_env.get("/TALLIER.OWE"), nullptr);
  EXPECT_EQ(clean_env.get(journal_path), nullptr);

  const size_t total = counting.operations().size();
  // k counts operations from 1, as the fault does, while the recorded list counts from 0, hence
  // the k - 1 in the message.
  for (uint64_t k = 1; k <= total; ++k) {
    memory_env e;
    const journal j = board_journal(e, c.remove_backup);
    ASSERT_TRUE(write_journal(e, journal_path, j).ok());
    // The k-th operation fails with EIO and the environment stays dead afterwards, as after a
    // kill: no later step of this apply, cleanup included, reaches the files.
    fault_env dying(e, fault{"", k, EIO, true}, c.no_exchange);
    console_capture killed;
    // The outcome is ignored, since a killed run has nobody to report to. What counts is the state
    // of the files in e.
    apply_journal(dying, killed.con(), journal_path, j);
    // The next run finds the journal and finishes it.
    journal found;
    io_status error;
    // The journal must still be whole after a kill at any operation, the last one included. So its
    // removal has to be the final step of an apply; another operation after it would fail here.
    ASSERT_EQ(read_journal(e, journal_path, &found, &error), journal_read::whole) << "killed at " << k;
    fault_env no_faults(e, {}, c.no_exchange);
    console_capture next;
    // Applies the journal decoded from disk, not j, because a new run has nothing else to go by.
    // The files may already be partly exchanged and the log lines already added.
    const commit_outcome finished = apply_journal(no_faults, next.con(), journal_path, found);
    EXPECT_TRUE(finished.finished) << "killed at " << k;
    EXPECT_FALSE(finished.owed) << "killed at " << k << ": " << next.err();
    EXPECT_EQ(end_state(e), want) << "killed at operation " << k << " of " << total << ": "
                                  << dying.operations()[k - 1].kind << " "
                                  << dying.operations()[k - 1].path;
  }
}

// The four cases combine both ways of exchanging with keeping or removing the backup. The last
// argument puts the case name into the test name, so names must be unique and made of letters,
// digits and underscores.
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
  // The change comes after the journal was built, so the listing on disk is no longer the one
  // recorded in old_listing. Replacing it would lose the NEW.ZIP line.
  e.put("/TWO/FILES.BBS", appended);
  console_capture con;
  const commit_outcome outcome = apply_journal(e, con.con(), journal_path, j);
  EXPECT_TRUE(outcome.failed);
  EXPECT_TRUE(outcome.owed);
  // Failed and finished can both be true: the counts are put down in the ledger, so the journal
  // has no work left, but the user must still hear of it.
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(con.err(), "* Listing changed during the run, counts kept for the next run: C:/TWO\\FILES.BBS\n");
  EXPECT_EQ(text_of(e, "/TWO/FILES.BBS"), appended);
  // The prepared text was made from the old listing and is of no more use, so it has to go.
  EXPECT_EQ(e.get("/TWO/FILES.BBS.new"), nullptr);
  EXPECT_EQ(text_of(e, "/ONE/FILES.BBS"), new_text);
  // Only /TWO is owed. The earlier section for /ONE is gone because the journal's own ledger text,
  // which was empty, replaces the old file.
  EXPECT_EQ(text_of(e, "/TALLIER.OWE"), "listing /TWO/FILES.BBS\r\nA.ZIP 3\r\n");
}

TEST(apply_journal, refused_exchange_owes_until_a_later_apply_makes_it) {
  memory_env e;
  const journal j = board_journal(e, false);
  // Passes every other operation on to the memory files and refuses just the exchange, without
  // touching either file.
  class refuse : public env_wrapper {
   public:
    using env_wrapper::env_wrapper;
    io_status exchange_unflushed(const std::string&, const std::string&) override {
      return io_status{EPERM};
    }
  } no_exchange(e);
  console_capture con;
  const commit_outcome refused = apply_journal(no_exchange, con.con(), journal_path, j);
  EXPECT_TRUE(refused.failed);
  EXPECT_TRUE(refused.owed);
  EXPECT_EQ(text_of(e, "/ONE/FILES.BBS"), old_text);
  // Both exchanges are refused, and each leaves its own section in the order of the journal. The
  // listings keep their old text, so the counts stand in one place only.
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
  // The journal has to be on disk here, because the test is about whether it stays there.
  ASSERT_TRUE(write_journal(e, journal_path, j).ok());
  class no_status : public env_wrapper {
   public:
    using env_wrapper::env_wrapper;
    // Only the rename onto the status file fails; other renames go through. The file is written
    // under another name first, so the full disk shows at this step.
    io_status rename_replace(const std::string& a, const std::string& b) override {
      return b == "/TALLIER.DAT" ? io_status{ENOSPC} : target_.rename_replace(a, b);
    }
  } full(e);
  console_capture con;
  const commit_outcome outcome = apply_journal(full, con.con(), journal_path, j);
  EXPECT_FALSE(outcome.finished);
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(con.err(), "* Unable to open: TALLIER.DAT for output!\n  /TALLIER.DAT: No space left on device\n");
  // The listing has its new counts, but the saved time is still the old one. Without the journal,
  // the next run would count the same downloads again; with it, that run can finish the status
  // file first.
  EXPECT_NE(e.get(journal_path), nullptr);
  EXPECT_EQ(text_of(e, "/ONE/FILES.BBS"), new_text);
}

// The status file and the top list that cannot be written keep their line
// and say why: the host path and the system's reason.
TEST(write_whole_files, failure_names_the_host_path_and_the_real_reason) {
  const struct {
    const char* what;
    pending_write w;
    // Names the kind of operation that fails, which one of that kind, counted from 1, and the
    // error it returns.
    fault made;
    std::string err;
  } cases[] = {
      {"status file on a full disk", {"/BBS/TALLIER.DAT", "C:\\BBS\\TALLIER.DAT", "status\n", true},
       {"append", 1, ENOSPC},
       "* Unable to open: C:\\BBS\\TALLIER.DAT for output!\n  /BBS/TALLIER.DAT: No space left on device\n"},
      {"status file in a read-only directory", {"/BBS/TALLIER.DAT", "C:\\BBS\\TALLIER.DAT", "status\n", true},
       {"create", 1, EROFS},
       "* Unable to open: C:\\BBS\\TALLIER.DAT for output!\n  /BBS/TALLIER.DAT: Read-only file system\n"},
      {"top list on a full disk, found at the flush to disk", {"/TOPLIST.TXT", "TOPLIST.TXT", "top\n", false},
       {"sync", 1, ENOSPC}, "* Unable to open: TOPLIST.TXT for output!\n  /TOPLIST.TXT: No space left on device\n"},
      {"top list in a directory the run may not write", {"/TOPLIST.TXT", "TOPLIST.TXT", "top\n", false},
       {"create", 1, EACCES}, "* Unable to open: TOPLIST.TXT for output!\n  /TOPLIST.TXT: Permission denied\n"},
  };
  for (const auto& c : cases) {
    memory_env files;
    fault_env e(files, c.made);
    console_capture con;
    // The result has one entry for each write, in order, so a single write that fails gives a
    // single false.
    EXPECT_EQ(write_whole_files(e, con.con(), {c.w}), std::vector<bool>{false}) << c.what;
    EXPECT_EQ(con.err(), c.err) << c.what;
    // Nothing may stand under the real name, not even when the failure comes at the flush, after
    // the text has been written.
    EXPECT_EQ(files.get(c.w.path), nullptr) << c.what;
  }
}

TEST(owed_ledger, sections_add_up_by_name_ignoring_case) {
  // For /A the sum is 2 + 3 + 4294967295, which in 32 bits would wrap round to 4. It must stop at
  // max_count instead. The two lines that cannot be read add nothing, and a listing whose section
  // is empty is owed nothing.
  const owed_ledger ledger(
      "listing /A/FILES.BBS\nX.ZIP 2\nx.zip 3\nbad line\nY.ZIP notanumber\n"
      "listing /B/FILES.BBS\nZ.ZIP 4294967295\nlisting /A/FILES.BBS\nX.ZIP 4294967295\n"
      "listing /C/FILES.BBS\n");
  ASSERT_NE(ledger.owed_to("/A/FILES.BBS"), nullptr);
  EXPECT_EQ(*ledger.owed_to("/A/FILES.BBS"), (owed_counts{{"X.ZIP", max_count}}));
  EXPECT_EQ(*ledger.owed_to("/B/FILES.BBS"), (owed_counts{{"Z.ZIP", max_count}}));
  EXPECT_EQ(ledger.owed_to("/C/FILES.BBS"), nullptr);
  // The first section of /A has lines that cannot be read: it stays as it
  // stands, whatever is settled, and only the second is paid.
  EXPECT_EQ(ledger.text_without([](const std::string& l) { return l == "/A/FILES.BBS"; }),
            "listing /A/FILES.BBS\nX.ZIP 2\nx.zip 3\nbad line\nY.ZIP notanumber\n"
            "listing /B/FILES.BBS\nZ.ZIP 4294967295\n");
  EXPECT_EQ(ledger.unreadable(), (std::vector<std::string>{"bad line", "Y.ZIP notanumber"}));
  EXPECT_TRUE(owed_ledger("").empty());
}

TEST(run_lock, one_holder_at_a_time_on_the_real_system) {
  // The process number in the name keeps two test runs on one machine from locking the same file.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tallier-lock-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "TALLIER.LCK").string();
  for (env* e : {&env::system(), static_cast<env*>(new memory_env)}) {
    std::unique_ptr<file_lock> first, second;
    ASSERT_TRUE(e->lock_file(path, &first).ok());
    // The second attempt must return at once instead of waiting. Both come from one process, so
    // the lock has to belong to the open file; a POSIX record lock would let the same process in
    // twice.
    EXPECT_EQ(e->lock_file(path, &second).error, EWOULDBLOCK);
    first.reset();
    EXPECT_TRUE(e->lock_file(path, &second).ok());
    EXPECT_TRUE(e->exists(path));
    if (e != &env::system()) delete e;
  }
  std::filesystem::remove_all(dir);
}

// The journal and the ledger are made for this user alone, whatever the
// umask or the mode of a ledger they replace, and read back as such.
TEST(private_files, journal_and_ledger_are_made_mode_0600) {
  e2e::scratch_dir dir;
  // With the umask at 0, a file made with default permissions would be open to everybody. The 0600
  // found below can then only come from the code that makes the files.
  const mode_t mask = ::umask(0);
  memory_env memory;
  env& e = env::system();
  // The board's files live in memory; only the journal itself is written to the real disk.
  ASSERT_TRUE(write_journal(e, dir.at("TALLIER.JNL"), board_journal(memory, false)).ok());
  dir.write("TALLIER.OWE", "old\r\n");
  ::chmod(dir.at("TALLIER.OWE").c_str(), 0666);
  ASSERT_TRUE(replace_private_file(e, dir.at("TALLIER.OWE"), "listing /A\nA.ZIP 1\n").ok());
  ::umask(mask);
  for (const char* name : {"TALLIER.JNL", "TALLIER.OWE"}) {
    struct stat st {};
    ASSERT_EQ(::lstat(dir.at(name).c_str(), &st), 0) << name;
    // The mask 07777 takes in the setuid, setgid and sticky bits besides the permissions, so none
    // of them may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    EXPECT_EQ(st.st_uid, ::geteuid()) << name;
  }
  journal back;
  io_status error;
  EXPECT_EQ(read_journal(e, dir.at("TALLIER.JNL"), &back, &error), journal_read::whole);
  EXPECT_EQ(dir.read("TALLIER.OWE"), "listing /A\r\nA.ZIP 1\r\n");
}

// A journal or ledger that someone else could have written (another user's,
// writable by the group, or a link) is refused and left in place: the run
// ends with 2 and counts nothing, and the files it names outside the board
// (a write, an exchange, a backup to remove) keep their text.
TEST(forged_journal, another_users_or_group_writable_changes_nothing) {
  namespace fs = std::filesystem;
  // Each row breaks one rule: the owner, write permission for the group (0620) or for others
  // (0602), or being a link. The linked file has the right owner and mode, so the link alone must
  // be the reason for the refusal.
  struct row {
    const char* why;
    const char* file;  // TALLIER.JNL or TALLIER.OWE
    bool other_user;
    unsigned mode;
    bool as_link;
  } rows[] = {{"journal of another user", "TALLIER.JNL", true, 0600, false},
              {"group-writable journal", "TALLIER.JNL", false, 0620, false},
              {"journal that is a link", "TALLIER.JNL", false, 0600, true},
              {"ledger of another user", "TALLIER.OWE", true, 0600, false},
              {"ledger writable by others", "TALLIER.OWE", false, 0602, false}};
  for (const row& x : rows) {
    SCOPED_TRACE(x.why);
    if (x.other_user && ::geteuid() != 0) continue;  // only root can give a file away
    e2e::scratch_dir dir, outside;
    const std::vector<std::string> victims = {"WRITTEN", "EXCHANGED", "BACKUP"};
    for (const std::string& v : victims) outside.write(v, "victim " + v + "\n");
    dir.write("FILES/FILES.BBS", "EDITOR.ZIP  Editor\r\n");
    // The log holds a download that is not yet counted. A run that went on in spite of the refusal
    // would change the listing and write a status file.
    dir.write("MAX/MAX.LOG", e2e::dos(e2e::dl_line("05 Oct 09:41:07", "C:\\FILES\\EDITOR.ZIP") + "\n"));

    std::string text;
    if (std::string(x.file) == "TALLIER.JNL") {
      journal j;
      pending_exchange& ex = j.exchanges.emplace_back();
      ex.listing = outside.at("EXCHANGED");
      ex.backup = outside.at("BACKUP");
      ex.swap = outside.at("SWAP");
      ex.prepared = outside.at("PREPARED");
      // The identities are read from the files as they stand, so a mismatch with the disk is not
      // what holds the exchange back.
      env::system().identify(ex.listing, &ex.old_listing);
      env::system().identify(ex.backup, &ex.new_listing);
      ex.remove_backup = true;
      j.writes.push_back({outside.at("WRITTEN"), "WRITTEN", "forged\n", true});
      j.ledger = {dir.at("TALLIER.OWE"), "TALLIER.OWE", "", true};
      text = encode_journal(j);
    } else {
      // If this ledger were accepted, the 500 owed counts would show up in the listing, which is
      // compared with its old text at the end.
      text = "listing " + dir.at("FILES/FILES.BBS") + "\nEDITOR.ZIP 500\n";
    }
    const std::string planted = x.as_link ? outside.at("PLANTED") : dir.at(x.file);
    std::ofstream(planted, std::ios::binary) << text;
    // The mode is set explicitly because the umask may have removed the group or other write bit
    // when the file was made.
    ASSERT_EQ(::chmod(planted.c_str(), x.mode), 0);
    if (x.other_user) {
      ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    }
    if (x.as_link) fs::create_symlink(planted, dir.at(x.file));

    // The listing is named with -d, so the board needs no area file, and the exit code 2 cannot
    // come from a missing one.
    const e2e::run_result r = e2e::run_tallier(dir.path(), {"-dC:\\FILES\\FILES.BBS"});
    EXPECT_EQ(r.exit_code, 2);
    const std::string reason = std::string(x.file) + ": Not a file of this user alone\n";
    // The two refusals are worded differently. The journal's line already contains the reason and
    // the ledger's does not, but in both cases the indented line with the reason follows.
    const std::string refused = std::string(x.file) == "TALLIER.JNL"
                                    ? "* Unable to read: " + reason
                                    : "* Unable to open: TALLIER.OWE for input!\n";
    EXPECT_EQ(r.err, refused + "  " + reason);
    for (const std::string& v : victims) {
      EXPECT_EQ(outside.read(v), "victim " + v + "\n") << v;
    }
    // Left in place as it was.
    std::ifstream left(planted, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(left), {}), text);
    // symlink_status looks at the entry itself instead of following it, so a link that had been
    // replaced by a plain file would be noticed.
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(dir.at(x.file))), x.as_link);
    EXPECT_EQ(dir.read("FILES/FILES.BBS"), "EDITOR.ZIP  Editor\r\n");
    // With no status file written, no time is saved, and the download stays open for a later run
    // to count.
    EXPECT_FALSE(dir.exists("TALLIER.DAT"));
    EXPECT_FALSE(dir.exists("FILES/FILES.BAK"));
  }
}

}  // namespace
}  // namespace tallier

// The rewrite of a whole listing when the platform fails: the listing is
// never lost, truncated or left missing, and the failure is reported.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "board_env.h"
#include "console_capture.h"
#include "fault_env.h"
#include "commit/commit.h"
#include "listing/listing_files.h"
#include "listing/listing_pass.h"
#include "listing/rewrite_queue.h"
#include "platform/dos_path.h"
#include "working_directory.h"

namespace tallier {
namespace {

namespace fs = std::filesystem;

const std::string old_text = "EDITOR.ZIP   Full-screen text editor\r\nUTILS.ARJ  Disk utilities\r\n";
const std::string new_text =
    "EDITOR.ZIP   <3> Full-screen text editor\r\nUTILS.ARJ  <0> Disk utilities\r\n";

class listing_pass_test : public testing::Test {
 protected:
  listing_pass_test()
      : root_(fs::temp_directory_path() / ("tallier-pass-" + std::to_string(::getpid()))),
        board_(root_.string()),
        rows_(10),
        topfiles_(10) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "FILES");
    write("FILES/FILES.BBS", old_text);
    for (int i = 0; i < 3; ++i) rows_.count_download("EDITOR.ZIP");
  }
  ~listing_pass_test() override { fs::remove_all(root_); }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) {
    std::ifstream f(root_ / name, std::ios::binary);
    if (!f) return "<missing>";
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // The names in FILES, sorted.
  std::string files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / "FILES")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& n : names) all += n + " ";
    return all;
  }

  // Rewrites one listing with the fault `f` made, and commits it as a run
  // does; the result is its hits.
  count_t rewrite(const std::string& listing = "C:\\FILES\\FILES.BBS", fault f = {},
                  bool no_exchange = false) {
    fault_env e(board_, f, no_exchange);
    listing_run run(e, console_.con(), s_, rows_, topfiles_);
    listing_job job;
    job.listing = listing;
    const count_t hits = rewrite_listing(run, job);
    commit(e, run.results);
    // Without an atomic exchange the file system falls back to renames.
    exchanged_ = e.made("exchange") != 0 && e.made("rename") == 0;
    return hits;
  }
  count_t rewrite(fault f, bool no_exchange = false) { return rewrite("C:\\FILES\\FILES.BBS", f, no_exchange); }

  // The line after an error: the host path of `name` and the reason.
  std::string tried(const std::string& name, const std::string& reason) {
    return "  " + (root_ / name).string() + ": " + reason + "\n";
  }

  // The exchanges of a listing pass, made as the commit of a run makes them;
  // what could not be made is owed in owed_.
  void commit(env& e, listing_results& results) {
    journal j;
    owed_ = results.owed;
    make_prepared_durable(e, console_.con(), results.exchanges, owed_);
    j.exchanges = results.exchanges;
    j.ledger = {(root_ / "TALLIER.OWE").string(), "TALLIER.OWE", "", true};
    apply_journal(e, console_.con(), (root_ / "TALLIER.JNL").string(), j);
  }

  fs::path root_;
  board_env board_;
  bool exchanged_ = false;
  std::string owed_;
  console_capture console_;
  settings s_;
  download_table rows_;
  top_table topfiles_;
};

TEST_F(listing_pass_test, failed_write_of_the_backup_leaves_the_listing) {
  struct write_fault {
    fault made;
    const char* text;
  } faults[] = {
      {{"append", 1, ENOSPC}, "No space left on device"},
      {{"close", 1, EDQUOT}, "Disk quota exceeded"},
  };
  write("FILES/FILES.BAK", "previous backup");
  for (const write_fault& f : faults) {
    const std::string err_before = console_.err();
    const std::string out_before = console_.out();
    EXPECT_EQ(rewrite(f.made), 0u) << f.text;
    EXPECT_EQ(console_.out(), out_before + "\tN/A\n");
    EXPECT_EQ(console_.err(),
              err_before + "\t* Unable to write: C:\\FILES\\FILES.BAK: " + f.text + "\n" +
                  tried("FILES/FILES.BAK", f.text));
    EXPECT_EQ(read("FILES/FILES.BBS"), old_text) << f.text;
    EXPECT_EQ(read("FILES/FILES.BAK"), "previous backup") << f.text;
    EXPECT_EQ(files(), "FILES.BAK FILES.BBS ") << f.text;
  }
}

TEST_F(listing_pass_test, new_text_that_cannot_be_made_durable_leaves_the_listing_and_is_owed) {
  // The new text is made durable at the commit, before the journal.
  write("FILES/FILES.BAK", "previous backup");
  EXPECT_EQ(rewrite(fault{"sync", 1, EIO}), 1u);
  EXPECT_EQ(console_.out(), "    1 file(s) hit.\n");
  EXPECT_EQ(console_.err(), "* Unable to write: C:\\FILES\\FILES.BAK: Input/output error\n" +
                                tried("FILES/FILES.BAK", "Input/output error"));
  EXPECT_EQ(read("FILES/FILES.BBS"), old_text);
  EXPECT_EQ(read("FILES/FILES.BAK"), "previous backup");
  EXPECT_EQ(files(), "FILES.BAK FILES.BBS ");
  EXPECT_EQ(owed_, "listing " + (root_ / "FILES/FILES.BBS").string() + "\nEDITOR.ZIP 3\n");
}

TEST_F(listing_pass_test, failed_read_of_the_listing_leaves_it) {
  write("FILES/FILES.BAK", "previous backup");
  // The first read gives the listing, the second fails.
  EXPECT_EQ(rewrite(fault{"read", 2, EIO}), 0u);
  EXPECT_EQ(console_.out(), "\tN/A\n");
  EXPECT_EQ(console_.err(), "\t* Unable to read: C:\\FILES\\FILES.BBS: Input/output error\n" +
                                tried("FILES/FILES.BBS", "Input/output error"));
  EXPECT_EQ(read("FILES/FILES.BBS"), old_text);
  EXPECT_EQ(read("FILES/FILES.BAK"), "previous backup");
  EXPECT_EQ(files(), "FILES.BAK FILES.BBS ");
}

TEST_F(listing_pass_test, exchanges_in_one_step_and_keeps_the_mode) {
  ::chmod((root_ / "FILES/FILES.BBS").c_str(), 0640);
  // A swap file left by an interrupted run is no obstacle and stays.
  write("FILES/TEMP.SWP", "leftover");
  EXPECT_EQ(rewrite(), 1u);
  if (!exchanged_) GTEST_SKIP() << "no atomic exchange on this file system";
  EXPECT_EQ(console_.out(), "    1 file(s) hit.\n");
  EXPECT_EQ(console_.err(), "");
  EXPECT_EQ(read("FILES/FILES.BBS"), new_text);
  EXPECT_EQ(read("FILES/FILES.BAK"), old_text);
  EXPECT_EQ(read("FILES/TEMP.SWP"), "leftover");
  EXPECT_EQ(fs::status(root_ / "FILES/FILES.BBS").permissions(), fs::perms(0640));
}

TEST_F(listing_pass_test, falls_back_to_three_renames_and_keeps_the_mode) {
  ::chmod((root_ / "FILES/FILES.BBS").c_str(), 0604);
  EXPECT_EQ(rewrite(fault{}, true), 1u);
  EXPECT_EQ(console_.err(), "");
  EXPECT_EQ(read("FILES/FILES.BBS"), new_text);
  EXPECT_EQ(read("FILES/FILES.BAK"), old_text);
  EXPECT_EQ(files(), "FILES.BAK FILES.BBS ");
  EXPECT_EQ(fs::status(root_ / "FILES/FILES.BBS").permissions(), fs::perms(0604));
}

TEST_F(listing_pass_test, leftover_swap_file_is_not_overwritten_without_exchange) {
  write("FILES/TEMP.SWP", "leftover");
  EXPECT_EQ(rewrite(fault{}, true), 1u);
  EXPECT_EQ(console_.out(), "    1 file(s) hit.\n");
  EXPECT_EQ(console_.err(),
            "* Rename old list to tempfile: File exists\n"
            "* Rename updated filelist: File exists\n"
            "* Rename tempfile to oldlist: File exists\n");
  EXPECT_EQ(read("FILES/FILES.BBS"), old_text);
  EXPECT_EQ(read("FILES/FILES.BAK"), new_text);
  EXPECT_EQ(read("FILES/TEMP.SWP"), "leftover");
}

TEST_F(listing_pass_test, failed_second_rename_puts_the_listing_back) {
  s_.delete_backups = true;
  rewrite(fault{"rename", 2, EACCES}, true);
  EXPECT_EQ(console_.err(), "* Rename updated filelist: Permission denied\n");
  EXPECT_EQ(read("FILES/FILES.BBS"), old_text);
  // The backup held the new text, which NOBAKFILES removes.
  EXPECT_EQ(files(), "FILES.BBS ");
}

TEST_F(listing_pass_test, refuses_a_listing_that_is_its_own_backup_or_swap_file) {
  write("FILES/FILES.BAK", old_text);
  write("FILES/TEMP.SWP", old_text);
  EXPECT_EQ(rewrite("C:\\FILES\\files.bak"), 0u);
  EXPECT_EQ(rewrite("C:/FILES/TEMP.SWP"), 0u);
  EXPECT_EQ(console_.out(), "\tN/A\n\tN/A\n");
  EXPECT_EQ(console_.err(),
            "\t* Unable to write: C:\\FILES\\files.BAK: Invalid argument\n" +
                tried("FILES/FILES.BAK", "Invalid argument") +
                "\t* Unable to write: C:\\FILES\\TEMP.SWP: Invalid argument\n" +
                tried("FILES/TEMP.SWP", "Invalid argument"));
  EXPECT_EQ(read("FILES/FILES.BAK"), old_text);
  EXPECT_EQ(read("FILES/TEMP.SWP"), old_text);
  // In test mode no swap file is used: the listing TEMP.SWP is rewritten
  // into TEMP.BAK and stays as it was.
  s_.test_mode = true;
  EXPECT_EQ(rewrite("C:\\FILES\\TEMP.SWP"), 1u);
  EXPECT_EQ(read("FILES/TEMP.BAK"), new_text);
  EXPECT_EQ(read("FILES/TEMP.SWP"), old_text);
}

TEST_F(listing_pass_test, listing_that_cannot_be_opened_changes_nothing) {
  fs::create_directories(root_ / "FILES/UPLOAD");
  EXPECT_EQ(rewrite("C:\\FILES\\NONE.BBS"), 0u);
  EXPECT_EQ(rewrite("C:\\FILES\\UPLOAD"), 0u);
  EXPECT_EQ(console_.out(), "\tN/A\n\tN/A\n");
  EXPECT_EQ(console_.err(),
            "\t* Unable to open: C:\\FILES\\NONE.BBS!\n" +
                tried("FILES/NONE.BBS", "No such file or directory") +
                "\t* Unable to open: C:\\FILES\\UPLOAD!\n" + tried("FILES/UPLOAD", "Is a directory"));
  EXPECT_EQ(files(), "FILES.BBS UPLOAD ");
}

TEST_F(listing_pass_test, backup_that_cannot_be_created_changes_nothing) {
  // The new text is written beside the backup first: a file that cannot be
  // created there fails the open; a backup that cannot be replaced fails
  // the commit, after the listing's hits were counted.
  EXPECT_EQ(rewrite(fault{"create", 1, EACCES}), 0u);
  fs::create_directories(root_ / "FILES/FILES.BAK");
  EXPECT_EQ(rewrite(), 1u);
  EXPECT_EQ(console_.out(), "\tN/A\n    1 file(s) hit.\n");
  EXPECT_EQ(console_.err(),
            "\t* Unable to open: C:\\FILES\\FILES.BAK for output!\n" +
                tried("FILES/FILES.BAK", "Permission denied") +
                "\t* Unable to write: C:\\FILES\\FILES.BAK: Is a directory\n" +
                tried("FILES/FILES.BAK", "Is a directory"));
  EXPECT_EQ(read("FILES/FILES.BBS"), old_text);
  EXPECT_EQ(files(), "FILES.BAK FILES.BBS ");
}

TEST_F(listing_pass_test, failed_exchange_changes_nothing) {
  EXPECT_EQ(rewrite(fault{"exchange", 1, EIO}), 1u);
  EXPECT_EQ(console_.err(), "* Rename updated filelist: Input/output error\n");
  EXPECT_EQ(read("FILES/FILES.BBS"), old_text);
  EXPECT_EQ(read("FILES/FILES.BAK"), new_text);
  EXPECT_EQ(files(), "FILES.BAK FILES.BBS ");
}

// An upload that appends its entry to the listing while it is rewritten:
// once the listing was opened, each look at it (the check after a rewrite)
// finds one more entry, `uploads` times.
class uploading_env : public env_wrapper {
 public:
  uploading_env(env& target, std::string listing, int uploads)
      : env_wrapper(target), listing_(std::move(listing)), uploads_(uploads) {}
  io_status open_sequential(const std::string& p, std::unique_ptr<sequential_file>* f) override {
    opened_ = opened_ || p == listing_;
    return target_.open_sequential(p, f);
  }
  io_status identify(const std::string& p, file_identity* id) override {
    if (p == listing_ && opened_ && uploads_ > 0) {
      --uploads_;
      std::ofstream(listing_, std::ios::binary | std::ios::app) << line;
    }
    return target_.identify(p, id);
  }
  static constexpr const char* line = "NEW.ZIP  Uploaded meanwhile\r\n";

 private:
  std::string listing_;
  int uploads_;
  bool opened_ = false;
};

TEST_F(listing_pass_test, entry_appended_during_the_rewrite_is_read_again_or_its_counts_owed) {
  const std::string path = (root_ / "FILES/FILES.BBS").string();
  listing_job job;
  job.listing = "C:\\FILES\\FILES.BBS";
  // Once: the listing is read again, and the upload stays in it.
  uploading_env once(board_, path, 1);
  listing_run run(once, console_.con(), s_, rows_, topfiles_);
  EXPECT_EQ(rewrite_listing(run, job), 1u);
  commit(board_, run.results);
  EXPECT_EQ(console_.out(), "    1 file(s) hit.\n");
  EXPECT_EQ(console_.err(), "");
  EXPECT_EQ(read("FILES/FILES.BBS"), new_text + "NEW.ZIP  <0> Uploaded meanwhile\r\n");
  EXPECT_EQ(files(), "FILES.BAK FILES.BBS ");
  // At every try: the listing keeps its text and the run's counts are owed.
  write("FILES/FILES.BBS", old_text);
  uploading_env always(board_, path, 3);
  listing_run again(always, console_.con(), s_, rows_, topfiles_);
  EXPECT_EQ(rewrite_listing(again, job), 0u);
  EXPECT_EQ(again.results.exchanges.size(), 0u);
  EXPECT_EQ(console_.out(), "    1 file(s) hit.\n\tN/A\n");
  EXPECT_EQ(console_.err(), "\t* Changed while it was read: C:\\FILES\\FILES.BBS\n");
  const std::string upload = uploading_env::line;
  EXPECT_EQ(read("FILES/FILES.BBS"), old_text + upload + upload + upload);
  EXPECT_EQ(again.results.owed, "listing " + path + "\nEDITOR.ZIP 3\n");
  EXPECT_EQ(files(), "FILES.BAK FILES.BBS ");
}

TEST_F(listing_pass_test, counts_owed_from_an_earlier_run_are_added_once) {
  const std::string path = (root_ / "FILES/FILES.BBS").string();
  const owed_ledger ledger("listing " + path + "\nutils.arj 4\nGONE.ZIP 9\n");
  listing_run run(board_, console_.con(), s_, rows_, topfiles_, &ledger);
  listing_job job;
  job.listing = "C:\\FILES\\FILES.BBS";
  rewrite_listing(run, job);
  ASSERT_EQ(run.results.exchanges.size(), 1u);
  EXPECT_EQ(run.results.settled.count(path), 1u);
  // Should the exchange fail, the listing is owed what it received.
  EXPECT_EQ(run.results.exchanges[0].owed, "listing " + path + "\nEDITOR.ZIP 3\nUTILS.ARJ 4\n");
  commit(board_, run.results);
  EXPECT_EQ(read("FILES/FILES.BBS"),
            "EDITOR.ZIP   <3> Full-screen text editor\r\nUTILS.ARJ  <4> Disk utilities\r\n");
}

TEST_F(listing_pass_test, listing_that_cannot_be_read_is_owed_once_however_often_named) {
  const std::string path = (root_ / "FILES/FILES.BBS").string();
  fault_env unreadable(board_, fault{"open", 1, EACCES});
  listing_run run(unreadable, console_.con(), s_, rows_, topfiles_);
  listing_job job{"C:\\FILES\\FILES.BBS", "Files", "", true, false, false};
  listing_job again{"c:/files/files.bbs", "c:/files/files.bbs", "", true, false, false};
  EXPECT_EQ(rewrite_listing(run, job), 0u);
  EXPECT_EQ(rewrite_listing(run, again), 0u);
  EXPECT_EQ(console_.out(), "\tN/A\n      Already done under: Files\n");
  // A listing named with -d that does not exist, named twice.
  listing_job missing{"C:\\FILES\\NONE.BBS", "None", "", true, false, true};
  EXPECT_EQ(rewrite_listing(run, missing), 0u);
  EXPECT_EQ(rewrite_listing(run, missing), 0u);
  EXPECT_TRUE(run.results.failed);
  EXPECT_EQ(run.results.owed, "listing " + path + "\nEDITOR.ZIP 3\nlisting " +
                                  (root_ / "FILES/NONE.BBS").string() + "\nEDITOR.ZIP 3\n");
}

// The backup and the swap file are looked up in the listing's directory as
// it was mapped for the listing: the same host names as mapping each whole
// DOS path, for directories and names in other letter cases, existing or
// not, relative paths and paths with "." and "..".
TEST(listing_files, backup_and_swap_map_as_their_whole_paths) {
  const fs::path root = fs::temp_directory_path() / ("tallier-names-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "Files" / "up");
  for (const char* name : {"Files/up/files.bbs", "Files/up/Files.Bak", "Files/up/temp.swp", "FILES.BBS"}) {
    std::ofstream(root / name) << "x";
  }
  board_env e(root.string());
  // Read once for all of them, as in a run.
  directory_readings readings;
  // The relative names are read in the board.
  std::optional<working_directory> in_board(root);
  for (const char* dos : {"C:\\FILES\\UP\\FILES.BBS", "C:\\files\\up\\files.bbs", "C:\\FILES\\NEW\\FILES.BBS",
                          "C:FILES.BBS", "\\FILES.BBS", "C:\\FILES\\.\\UP\\..\\UP\\AREA.LST",
                          "REL\\FILES.BBS", "FILES.BBS", "C:\\FILES\\UP\\..", "C:\\FILES\\UP\\.",
                          "E:\\FILES.BBS"}) {
    std::string name = dos;
    const listing_files f = name_listing_files(e, readings, name);
    EXPECT_EQ(f.listing_host, host_path(e, f.listing)) << dos;
    EXPECT_EQ(f.backup_host, host_path(e, f.backup)) << dos;
    EXPECT_EQ(f.swap_host, host_path(e, f.swap)) << dos;
  }
  in_board.reset();
  fs::remove_all(root);
}

// Each listing's name is found in the one reading of its directory that its
// backup and swap file need, and the directories on the way to it are read
// once for all the listings: no name is looked up on its own.
TEST(listing_files, each_directory_is_read_once_and_no_name_looked_up_alone) {
  const fs::path root = fs::temp_directory_path() / ("tallier-looks-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const std::vector<std::string> areas{"A", "B", "C"};
  for (const std::string& area : areas) {
    fs::create_directories(root / "FILES" / area);
    std::ofstream(root / "FILES" / area / "FILES.BBS") << "x";
  }
  struct looks_env : board_env {
    using board_env::board_env;
    bool exists(const std::string& p) override {
      ++names_looked_up;
      return board_env::exists(p);
    }
    io_status list_dir(const std::string& d, std::vector<std::string>* n) override {
      ++directories_read;
      return board_env::list_dir(d, n);
    }
    int names_looked_up = 0;
    int directories_read = 0;
  } e(root.string());
  directory_readings readings;
  for (const std::string& area : areas) {
    std::string name = "C:\\FILES\\" + area + "\\FILES.BBS";
    EXPECT_EQ(name_listing_files(e, readings, name).listing_host, (root / "FILES" / area / "FILES.BBS").string());
  }
  // The drive's directory and FILES once, each area's own once.
  EXPECT_EQ(e.directories_read, 2 + static_cast<int>(areas.size()));
  EXPECT_EQ(e.names_looked_up, 0);
  fs::remove_all(root);
}

// The queue a run hands its listings to: with no thread of its own it
// rewrites each listing as it is given; a new text whose outcome the run never
// took is removed with it.
TEST_F(listing_pass_test, a_queue_without_threads_rewrites_each_listing_as_it_is_given) {
  listing_run run(board_, console_.con(), s_, rows_, topfiles_);
  listing_job job;
  job.listing = "C:\\FILES\\FILES.BBS";
  const listing_front front = look_at_listing(run, job);
  rewrite_queue queue(run.view, 0);
  queue.give(job, front, 0);
  listing_outcome o = queue.take();
  EXPECT_EQ(settle_listing(run, job, front, o), 1u);
  commit(board_, run.results);
  EXPECT_EQ(read("FILES/FILES.BBS"), new_text);
  EXPECT_EQ(topfiles_.row(0).name, "EDITOR.ZIP");
  EXPECT_EQ(console_.out(), "    1 file(s) hit.\n");
}

TEST_F(listing_pass_test, a_new_text_the_run_never_took_goes_with_the_queue) {
  listing_run run(board_, console_.con(), s_, rows_, topfiles_);
  listing_job job;
  job.listing = "C:\\FILES\\FILES.BBS";
  const listing_front front = look_at_listing(run, job);
  for (size_t threads : {0u, 2u}) {
    {
      rewrite_queue queue(run.view, threads);
      queue.give(job, front, 0);
    }
    EXPECT_EQ(files(), "FILES.BBS ") << threads;
    EXPECT_EQ(read("FILES/FILES.BBS"), old_text);
  }
}

// A rewrite sees the run through a view that cannot reach what the run alone
// changes: its console and its top table.
template <class view>
concept can_tell_the_run = requires(view& v) { v.shown_on.out("%s", ""); };
template <class view>
concept can_offer_to_the_top_table = requires(view& v) { v.top; };
static_assert(!can_tell_the_run<const pass_view>);
static_assert(!can_offer_to_the_top_table<const pass_view>);
static_assert(std::is_const_v<std::remove_reference_t<decltype(std::declval<const pass_view&>().downloads)>>);
static_assert(std::is_const_v<std::remove_reference_t<decltype(std::declval<const pass_view&>().config)>>);

}  // namespace
}  // namespace tallier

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
#include <sstream>

#include "console_capture.h"
#include "listing/listing_pass.h"
#include "platform/commit.h"

namespace tallier {
namespace {

namespace fs = std::filesystem;

// The real file system under a scratch drive C:, with faults to order.
class fault_env : public env_wrapper {
 public:
  explicit fault_env(std::string root) : env_wrapper(env::system()), root_(std::move(root)) {}

  const char* get_env(const char* name) override {
    return std::string_view(name) == "TALLIER_DRIVE_C" ? root_.c_str() : nullptr;
  }

  io_status create_unique(const std::string& beside, const file_attributes* like,
                          std::unique_ptr<writable_file>* f, std::string* created) override {
    if (create_error != 0) return io_status{create_error};
    io_status s = target_.create_unique(beside, like, f, created);
    if (s.ok()) *f = std::make_unique<faulty_writer>(std::move(*f), *this);
    return s;
  }

  io_status open_sequential(const std::string& p, std::unique_ptr<sequential_file>* f) override {
    io_status s = target_.open_sequential(p, f);
    if (s.ok() && read_error != 0) *f = std::make_unique<faulty_reader>(std::move(*f), *this);
    return s;
  }

  io_status exchange(const std::string& a, const std::string& b) override {
    if (!exchange_supported) return io_status{EINVAL};
    if (exchange_error != 0) return io_status{exchange_error};
    io_status s = target_.exchange(a, b);
    exchanged = s.ok();
    return s;
  }

  io_status rename_no_replace(const std::string& a, const std::string& b) override {
    if (++renames == failing_rename) return io_status{EACCES};
    return target_.rename_no_replace(a, b);
  }

  int create_error = 0;
  int append_error = 0;
  int sync_error = 0;
  int close_error = 0;
  int read_error = 0;  // after the first read
  bool exchange_supported = true;
  int exchange_error = 0;
  bool exchanged = false;
  int failing_rename = 0;  // 1 for the first rename, and so on
  int renames = 0;
  int uploads = 0;  // entries appended while a new text is flushed
  std::string upload_line = "NEW.ZIP  Uploaded meanwhile\r\n";
  std::string upload_to;  // the listing the uploads go to

 private:
  class faulty_writer : public writable_file {
   public:
    faulty_writer(std::unique_ptr<writable_file> file, fault_env& e) : file_(std::move(file)), e_(e) {}
    io_status append(std::string_view data) override {
      return e_.append_error ? io_status{e_.append_error} : file_->append(data);
    }
    io_status flush() override { return file_->flush(); }
    io_status sync() override {
      if (e_.uploads > 0) {
        // An upload appends its entry to the listing while it is rewritten.
        --e_.uploads;
        std::ofstream(e_.upload_to, std::ios::binary | std::ios::app) << e_.upload_line;
      }
      return e_.sync_error ? io_status{e_.sync_error} : file_->sync();
    }
    io_status close() override {
      io_status s = file_->close();
      return e_.close_error ? io_status{e_.close_error} : s;
    }

   private:
    std::unique_ptr<writable_file> file_;
    fault_env& e_;
  };

  class faulty_reader : public sequential_file {
   public:
    faulty_reader(std::unique_ptr<sequential_file> file, fault_env& e) : file_(std::move(file)), e_(e) {}
    io_status read(char* buf, size_t n, size_t* got) override {
      if (reads_++ > 0) {
        *got = 0;
        return io_status{e_.read_error};
      }
      // A short first read, so that the error comes in the middle.
      return file_->read(buf, std::min<size_t>(n, 10), got);
    }

   private:
    std::unique_ptr<sequential_file> file_;
    fault_env& e_;
    int reads_ = 0;
  };

  std::string root_;
};

const std::string old_text = "EDITOR.ZIP   Full-screen text editor\r\nUTILS.ARJ  Disk utilities\r\n";
const std::string new_text =
    "EDITOR.ZIP   <3> Full-screen text editor\r\nUTILS.ARJ  <0> Disk utilities\r\n";

class listing_pass_test : public testing::Test {
 protected:
  listing_pass_test()
      : root_(fs::temp_directory_path() / ("tallier-pass-" + std::to_string(::getpid()))),
        e_(root_.string()),
        dlfiles_(10),
        topfiles_(10) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "FILES");
    write("FILES/FILES.BBS", old_text);
    for (int i = 0; i < 3; ++i) dlfiles_.update_list("", "EDITOR.ZIP", "");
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

  // Rewrites one listing and commits it as a run does; the result is the
  // run's total hits. The counts it owes go to `owed`.
  count_t rewrite(const std::string& listing = "C:\\FILES\\FILES.BBS", std::string* owed = nullptr) {
    listing_run run(e_, console_.con(), s_, dlfiles_, topfiles_);
    process_filelist(run, listing);
    if (owed != nullptr) *owed = run.results.owed;
    journal j;
    j.exchanges = run.results.exchanges;
    j.ledger = {(root_ / "TALLIER.OWE").string(), "TALLIER.OWE", "", true};
    apply_journal(e_, console_.con(), (root_ / "TALLIER.JNL").string(), j);
    return run.state.totalhits;
  }

  fs::path root_;
  fault_env e_;
  console_capture console_;
  settings s_;
  download_table dlfiles_;
  top_table topfiles_;
};

TEST_F(listing_pass_test, failed_write_of_the_backup_leaves_the_listing) {
  struct fault {
    int fault_env::*which;
    int error;
    const char* text;
  } faults[] = {
      {&fault_env::append_error, ENOSPC, "No space left on device"},
      {&fault_env::sync_error, EIO, "Input/output error"},
      {&fault_env::close_error, EDQUOT, "Disk quota exceeded"},
  };
  write("FILES/FILES.BAK", "previous backup");
  for (const fault& f : faults) {
    e_.append_error = e_.sync_error = e_.close_error = 0;
    e_.*f.which = f.error;
    const std::string err_before = console_.err();
    const std::string out_before = console_.out();
    EXPECT_EQ(rewrite(), 0u) << f.text;
    EXPECT_EQ(console_.out(), out_before + "\tN/A\n");
    EXPECT_EQ(console_.err(),
              err_before + "\t* Unable to write: C:\\FILES\\FILES.BAK: " + f.text + "\n");
    EXPECT_EQ(read("FILES/FILES.BBS"), old_text) << f.text;
    EXPECT_EQ(read("FILES/FILES.BAK"), "previous backup") << f.text;
    EXPECT_EQ(files(), "FILES.BAK FILES.BBS ") << f.text;
  }
}

TEST_F(listing_pass_test, failed_read_of_the_listing_leaves_it) {
  write("FILES/FILES.BAK", "previous backup");
  e_.read_error = EIO;
  EXPECT_EQ(rewrite(), 0u);
  EXPECT_EQ(console_.out(), "\tN/A\n");
  EXPECT_EQ(console_.err(), "\t* Unable to read: C:\\FILES\\FILES.BBS: Input/output error\n");
  EXPECT_EQ(read("FILES/FILES.BBS"), old_text);
  EXPECT_EQ(read("FILES/FILES.BAK"), "previous backup");
  EXPECT_EQ(files(), "FILES.BAK FILES.BBS ");
}

TEST_F(listing_pass_test, exchanges_in_one_step_and_keeps_the_mode) {
  ::chmod((root_ / "FILES/FILES.BBS").c_str(), 0640);
  // A swap file left by an interrupted run is no obstacle and stays.
  write("FILES/TEMP.SWP", "leftover");
  EXPECT_EQ(rewrite(), 1u);
  if (!e_.exchanged) GTEST_SKIP() << "no atomic exchange on this file system";
  EXPECT_EQ(console_.out(), "    1 file(s) hit.\n");
  EXPECT_EQ(console_.err(), "");
  EXPECT_EQ(read("FILES/FILES.BBS"), new_text);
  EXPECT_EQ(read("FILES/FILES.BAK"), old_text);
  EXPECT_EQ(read("FILES/TEMP.SWP"), "leftover");
  EXPECT_EQ(fs::status(root_ / "FILES/FILES.BBS").permissions(), fs::perms(0640));
}

TEST_F(listing_pass_test, falls_back_to_three_renames_and_keeps_the_mode) {
  e_.exchange_supported = false;
  ::chmod((root_ / "FILES/FILES.BBS").c_str(), 0604);
  EXPECT_EQ(rewrite(), 1u);
  EXPECT_EQ(console_.err(), "");
  EXPECT_EQ(read("FILES/FILES.BBS"), new_text);
  EXPECT_EQ(read("FILES/FILES.BAK"), old_text);
  EXPECT_EQ(files(), "FILES.BAK FILES.BBS ");
  EXPECT_EQ(fs::status(root_ / "FILES/FILES.BBS").permissions(), fs::perms(0604));
}

TEST_F(listing_pass_test, leftover_swap_file_is_not_overwritten_without_exchange) {
  e_.exchange_supported = false;
  write("FILES/TEMP.SWP", "leftover");
  EXPECT_EQ(rewrite(), 1u);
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
  e_.exchange_supported = false;
  e_.failing_rename = 2;
  s_.cfg.nobak = true;
  rewrite();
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
            "\t* Unable to write: C:\\FILES\\files.BAK: Invalid argument\n"
            "\t* Unable to write: C:\\FILES\\TEMP.SWP: Invalid argument\n");
  EXPECT_EQ(read("FILES/FILES.BAK"), old_text);
  EXPECT_EQ(read("FILES/TEMP.SWP"), old_text);
  // In test mode no swap file is used: the listing TEMP.SWP is rewritten
  // into TEMP.BAK and stays as it was.
  s_.cfg.nochange = true;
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
            "\t* Unable to open: C:\\FILES\\NONE.BBS!\n"
            "\t* Unable to open: C:\\FILES\\UPLOAD!\n");
  EXPECT_EQ(files(), "FILES.BBS UPLOAD ");
}

TEST_F(listing_pass_test, backup_that_cannot_be_created_changes_nothing) {
  // The new text is written beside the backup first: a file that cannot be
  // created there fails the open; a backup that cannot be replaced fails
  // the commit, after the listing's hits were counted.
  e_.create_error = EACCES;
  EXPECT_EQ(rewrite(), 0u);
  e_.create_error = 0;
  fs::create_directories(root_ / "FILES/FILES.BAK");
  EXPECT_EQ(rewrite(), 1u);
  EXPECT_EQ(console_.out(), "\tN/A\n    1 file(s) hit.\n");
  EXPECT_EQ(console_.err(),
            "\t* Unable to open: C:\\FILES\\FILES.BAK for output!\n"
            "\t* Unable to write: C:\\FILES\\FILES.BAK: Is a directory\n");
  EXPECT_EQ(read("FILES/FILES.BBS"), old_text);
  EXPECT_EQ(files(), "FILES.BAK FILES.BBS ");
}

TEST_F(listing_pass_test, failed_exchange_changes_nothing) {
  e_.exchange_error = EIO;
  EXPECT_EQ(rewrite(), 1u);
  EXPECT_EQ(console_.err(), "* Rename updated filelist: Input/output error\n");
  EXPECT_EQ(read("FILES/FILES.BBS"), old_text);
  EXPECT_EQ(read("FILES/FILES.BAK"), new_text);
  EXPECT_EQ(files(), "FILES.BAK FILES.BBS ");
}

TEST_F(listing_pass_test, entry_appended_during_the_rewrite_is_read_again_or_its_counts_owed) {
  // Once: the listing is read again, and the upload stays in it.
  e_.upload_to = (root_ / "FILES/FILES.BBS").string();
  e_.uploads = 1;
  EXPECT_EQ(rewrite(), 1u);
  EXPECT_EQ(console_.out(), "    1 file(s) hit.\n");
  EXPECT_EQ(console_.err(), "");
  EXPECT_EQ(read("FILES/FILES.BBS"), new_text + "NEW.ZIP  <0> Uploaded meanwhile\r\n");
  EXPECT_EQ(files(), "FILES.BAK FILES.BBS ");
  // At every try: the listing keeps its text and the run's counts are owed.
  write("FILES/FILES.BBS", old_text);
  e_.uploads = 3;
  std::string owed;
  EXPECT_EQ(rewrite("C:\\FILES\\FILES.BBS", &owed), 0u);
  EXPECT_EQ(console_.out(), "    1 file(s) hit.\n\tN/A\n");
  EXPECT_EQ(console_.err(), "\t* Changed while it was read: C:\\FILES\\FILES.BBS\n");
  EXPECT_EQ(read("FILES/FILES.BBS"), old_text + e_.upload_line + e_.upload_line + e_.upload_line);
  EXPECT_EQ(owed, "listing " + (root_ / "FILES/FILES.BBS").string() + "\nEDITOR.ZIP 3\n");
  EXPECT_EQ(files(), "FILES.BAK FILES.BBS ");
}

TEST_F(listing_pass_test, counts_owed_from_an_earlier_run_are_added_once) {
  const owed_ledger ledger("listing " + (root_ / "FILES/FILES.BBS").string() + "\nutils.arj 4\nGONE.ZIP 9\n");
  listing_run run(e_, console_.con(), s_, dlfiles_, topfiles_);
  run.ledger = &ledger;
  process_filelist(run, "C:\\FILES\\FILES.BBS");
  ASSERT_EQ(run.results.exchanges.size(), 1u);
  EXPECT_EQ(run.results.settled.count((root_ / "FILES/FILES.BBS").string()), 1u);
  // Should the exchange fail, the listing is owed what it received.
  EXPECT_EQ(run.results.exchanges[0].owed,
            "listing " + (root_ / "FILES/FILES.BBS").string() + "\nEDITOR.ZIP 3\nUTILS.ARJ 4\n");
  journal j;
  j.exchanges = run.results.exchanges;
  j.ledger = {(root_ / "TALLIER.OWE").string(), "TALLIER.OWE", "", true};
  apply_journal(e_, console_.con(), (root_ / "TALLIER.JNL").string(), j);
  EXPECT_EQ(read("FILES/FILES.BBS"),
            "EDITOR.ZIP   <3> Full-screen text editor\r\nUTILS.ARJ  <4> Disk utilities\r\n");
}

}  // namespace
}  // namespace tallier

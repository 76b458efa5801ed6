/*
 * Lays out a board on disk, calls the program's run on it inside the test process and collects the
 * exit code, console text and resulting files. One board can serve several runs: lay_out() starts
 * it afresh, and without it a run goes on from what the last one left. The working directory and
 * TZ belong to the whole process, so runs must not overlap.
 */
#include "in_process_run.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "console_capture.h"
#include "run/run.h"
#include "working_directory.h"

namespace tallier {

namespace fs = std::filesystem;

in_process_board::in_process_board(const std::string& name)
    : root_(fs::temp_directory_path() / ("tallier-" + name + "-" + std::to_string(::getpid()))) {
  setenv("TZ", "UTC", 1);
  tzset();
  fs::create_directories(root_);
}

in_process_board::~in_process_board() { fs::remove_all(root_); }

void in_process_board::lay_out(const file_tree& files) const {
  fs::remove_all(root_);
  fs::create_directories(root_);
  for (const auto& [name, text] : files) {
    fs::create_directories((root_ / name).parent_path());
    std::ofstream(root_ / name, std::ios::binary) << text;
  }
}

file_tree in_process_board::snapshot() const {
  file_tree files;
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream f(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << f.rdbuf();
    // Names are relative to the board, the form lay_out() takes, so a snapshot can be compared
    // with a laid-out tree or laid out again.
    files[fs::relative(entry.path(), root_).string()] = text.str();
  }
  return files;
}

board_run in_process_board::run(env& e, const std::vector<std::string>& args) const {
  std::vector<std::string> words = {"tallier"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into `words`, which must stay unchanged until the run returns.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  console_capture capture;
  board_run r;
  {
    working_directory in_board(root_);
    r.exit_code = run_tallier(e, capture.con(), static_cast<int>(words.size()), argv.data());
  }
  r.out = capture.out();
  r.err = capture.err();
  r.files = snapshot();
  return r;
}

}  // namespace tallier

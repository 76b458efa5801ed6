// Whole runs made in-process on a board laid out in a scratch directory,
// for the tests that put an env of their own under a run: failed
// operations, threads, recorded calls.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/env.h"

namespace tallier {

// The files of a board, by their names below its directory as the host
// spells them.
using file_tree = std::map<std::string, std::string>;

struct board_run {
  int exit_code = -1;
  std::string out;
  std::string err;
  file_tree files;  // the board as the run left it
};

class in_process_board {
 public:
  // A scratch directory named after `name` and the process, removed with
  // everything in it at the end; the time zone of the runs is UTC.
  explicit in_process_board(const std::string& name);
  ~in_process_board();
  in_process_board(const in_process_board&) = delete;
  in_process_board& operator=(const in_process_board&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Empties the board and writes `files` into it.
  void lay_out(const file_tree& files) const;
  // The regular files below the board.
  file_tree snapshot() const;
  // One run with `args` after the program's name, through `e`, in the
  // board's directory (so that relative names, such as the defaults of a
  // configuration that could not be read, lie in the board too).
  board_run run(env& e, const std::vector<std::string>& args) const;

 private:
  std::filesystem::path root_;
};

}  // namespace tallier

// A board in a scratch directory for the listing and top list tests: its
// configuration turns the status-file date checks off, and every run skips
// the user log, so that only listings and the top list are in play.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {

class board {
 public:
  board() { config(""); }

  // The configuration file: NOLASTDATE and the given lines.
  void config(const std::string& lines) const { dir.write("TALLIER.CFG", dos("NOLASTDATE\n" + lines)); }

  run_result run(std::vector<std::string> args, const std::map<std::string, std::string>& env = {}) const {
    args.reserve(args.size() + 1);  // GCC 12 -O3 sees a false -Warray-bounds in growing it
    args.push_back("-nolog");
    return run_tallier(dir.path(), args, env);
  }

  scratch_dir dir;
};

// True when `part` stands in `text` as it is.
inline testing::AssertionResult contains(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "missing:\n" << part << "\nin:\n" << text;
}

}  // namespace e2e

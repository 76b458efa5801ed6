// The real file system with a board directory as drive C and the clock
// pinned, for the tests that run passes or whole runs in-process.
#pragma once

#include <string>
#include <string_view>

#include "platform/env.h"

namespace tallier {

class board_env : public env_wrapper {
 public:
  explicit board_env(std::string root) : env_wrapper(env::system()), root_(std::move(root)) {}
  const char* get_env(const char* name) override {
    const std::string_view n = name;
    if (n == "TALLIER_DRIVE_C") return root_.c_str();
    if (n == "TALLIER_NOW") return "2026-12-22T12:00:00";
    return nullptr;
  }

 private:
  std::string root_;
};

}  // namespace tallier

// The current directory moved to a test's scratch directory while the
// object lives, so that the relative names a test uses are read there and
// nowhere else.
#pragma once

#include <filesystem>

namespace tallier {

class working_directory {
 public:
  explicit working_directory(const std::filesystem::path& dir) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~working_directory() { std::filesystem::current_path(before_); }
  working_directory(const working_directory&) = delete;
  working_directory& operator=(const working_directory&) = delete;

 private:
  std::filesystem::path before_;
};

}  // namespace tallier

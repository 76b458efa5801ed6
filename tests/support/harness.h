// Runs the built binary in a scratch directory and reads back what it wrote.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace e2e {

struct run_result {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// A fresh directory under $TMPDIR, removed with everything in it at the end.
class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;

  const std::string& path() const { return path_; }
  // A path below the directory; "a/b" creates nothing.
  std::string at(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes bytes exactly as given, creating parent directories.
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  // Names in a directory, sorted.
  std::vector<std::string> list(const std::string& relative = ".") const;

 private:
  std::string path_;
};

// Turns "a\nb\n" into "a\r\nb\r\n": the DOS form of a text.
std::string dos(const std::string& text);

// The mark of progress lines as the binary writes it in the C locale.
inline const std::string mark = "\xFE";

// Runs the binary with the arguments, in `cwd`, with a pinned clock, time
// zone and locale (TALLIER_NOW=2026-12-22T12:00:00, TZ=UTC, LC_ALL=C, no
// LANG or other LC_ variable) and TALLIER_DRIVE_C set to `cwd`; `env` adds
// to or overrides these (an empty value unsets).
// A run still going after 20 seconds is killed (exit code 137).
run_result run_tallier(const std::string& cwd, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env = {});

// The console lines that every run starts with, before "begin execution".
std::string banner();

}  // namespace e2e

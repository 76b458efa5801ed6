// The mark of progress lines follows the locale's character set alone: the
// same on a terminal as on a pipe, so that a report appended to a file under
// a UTF-8 locale is UTF-8 text.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "board.h"

namespace {

// What the binary writes on standard output when that is a pseudo-terminal,
// run in `cwd` with the clock pinned and the given locale. The terminal
// turns each newline into CR LF.
std::string output_on_terminal(const std::string& cwd, const std::vector<std::string>& args,
                               const std::string& lc_all) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "<no pty>";
  const std::string slave_name = ::ptsname(master);
  std::vector<std::string> text = {TALLIER_BINARY};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& t : text) argv.push_back(t.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = {"LC_ALL=" + lc_all, "TZ=UTC", "TALLIER_NOW=2026-12-22T12:00:00",
                                       "TALLIER_DRIVE_C=" + cwd};
  std::vector<char*> envp;
  for (std::string& t : env_text) envp.push_back(t.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int slave = ::open(slave_name.c_str(), O_RDWR);
    const int null = ::open("/dev/null", O_RDWR);
    if (slave < 0 || null < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::dup2(null, 0);
    ::dup2(slave, 1);
    ::dup2(null, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  std::string out;
  char buf[4096];
  // The master reads until the last holder of the terminal closes it (EIO).
  for (;;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return out;
}

struct mark_case {
  const char* lc_all;
  bool on_terminal;
  const char* mark;
};

class mark_of_progress_lines : public testing::TestWithParam<mark_case> {};

TEST_P(mark_of_progress_lines, follows_the_locale_on_a_pipe_and_on_a_terminal) {
  const mark_case& c = GetParam();
  e2e::scratch_dir dir;
  const std::vector<std::string> args = {"-nolog"};
  const std::string out = c.on_terminal ? output_on_terminal(dir.path(), args, c.lc_all)
                                        : e2e::run_tallier(dir.path(), args, {{"LC_ALL", c.lc_all}}).out;
  const std::string other = std::string(c.mark) == "\xFE" ? "\u25A0" : "\xFE";
  EXPECT_TRUE(e2e::contains(out, std::string(c.mark) + " TALLIER 1.0"));
  EXPECT_TRUE(e2e::contains(out, std::string(c.mark) + " End of processing."));
  EXPECT_EQ(out.find(other), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(all, mark_of_progress_lines,
                         testing::Values(mark_case{"C.UTF-8", false, "\u25A0"},
                                         mark_case{"C.UTF-8", true, "\u25A0"},
                                         mark_case{"C", false, "\xFE"}, mark_case{"C", true, "\xFE"}));

}  // namespace

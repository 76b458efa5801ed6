// The mark of progress lines: the DOS byte, or the UTF-8 square on a UTF-8 terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console_capture.h"
#include "platform/console.h"

namespace tallier {
namespace {

// Sets an environment variable for the life of the object.
class scoped_env {
 public:
  scoped_env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value, 1);
  }
  ~scoped_env() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// The mark chosen for a stream on a pseudo-terminal under the given locale.
std::string mark_on_terminal(const char* locale) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "<no pty>";
  std::FILE* terminal = std::fopen(::ptsname(master), "w");
  if (terminal == nullptr) return "<no pty>";
  scoped_env all("LC_ALL", locale);
  std::string mark = console_mark(terminal);
  std::fclose(terminal);
  ::close(master);
  return mark;
}

TEST(console_mark, dos_byte_unless_a_utf8_terminal) {
  EXPECT_EQ(mark_on_terminal("C.UTF-8"), "\u25A0");
  EXPECT_EQ(mark_on_terminal("C"), "\xFE");
  // A pipe or file gets the byte of the board's code page whatever the locale.
  scoped_env all("LC_ALL", "C.UTF-8");
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(console_mark(file), "\xFE");
  std::fclose(file);
}

TEST(console, progress_lines_and_system_errors) {
  console_capture capture;
  capture.con().progress("Area: %s", "X");
  capture.con().out("%5u file(s) hit.\n", 3u);
  capture.con().err_system("* Rename updated filelist", io_status{EEXIST});
  EXPECT_EQ(capture.out(), "\xFE Area: X    3 file(s) hit.\n");
  EXPECT_EQ(capture.err(), "* Rename updated filelist: File exists\n");
}

// A keeping console tells nothing until it passes its text on; then it
// tells all of it, in the order it came, each part on its own stream.
TEST(console, keeping_passes_its_text_on_in_order) {
  char* both_text = nullptr;
  size_t both_size = 0;
  std::FILE* both = open_memstream(&both_text, &both_size);
  console shared(both, both, "\xFE");
  console_capture split;
  for (console* to : {&shared, &split.con()}) {
    std::fflush(both);
    const size_t told = both_size + split.out().size() + split.err().size();
    console kept = console::keeping(*to);
    kept.progress("Area: %s", "X");
    kept.out("\tN/A\n");
    kept.err("\t* Unable to open: %s!\n", "C:\\FILES\\FILES.BBS");
    kept.err_system("  C:\\FILES\\FILES.BBS", io_status{ENOENT});
    kept.out("%5u file(s) hit.\n", 0u);
    kept.flush();
    std::fflush(both);
    EXPECT_EQ(both_size + split.out().size() + split.err().size(), told);
    kept.pass_on(*to);
    kept.pass_on(*to);  // nothing more
  }
  std::fflush(both);
  EXPECT_EQ(std::string(both_text, both_size),
            "\xFE Area: X\tN/A\n\t* Unable to open: C:\\FILES\\FILES.BBS!\n"
            "  C:\\FILES\\FILES.BBS: No such file or directory\n    0 file(s) hit.\n");
  EXPECT_EQ(split.out(), "\xFE Area: X\tN/A\n    0 file(s) hit.\n");
  EXPECT_EQ(split.err(),
            "\t* Unable to open: C:\\FILES\\FILES.BBS!\n  C:\\FILES\\FILES.BBS: No such file or directory\n");
  std::fclose(both);
  std::free(both_text);
}

}  // namespace
}  // namespace tallier

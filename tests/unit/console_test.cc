// The mark of progress lines: the DOS byte, or the UTF-8 square under a UTF-8 locale.
#include <gtest/gtest.h>

#include <stdlib.h>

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

// The mark follows the character set of the locale alone; where the
// report goes is the business of the end-to-end tests.
TEST(console_mark, utf8_square_under_a_utf8_locale_dos_byte_otherwise) {
  struct locale_case {
    const char* lc_all;
    const char* mark;
  };
  for (const locale_case& c : {locale_case{"C.UTF-8", "\u25A0"}, locale_case{"C", "\xFE"},
                               locale_case{"POSIX", "\xFE"}}) {
    scoped_env all("LC_ALL", c.lc_all);
    EXPECT_EQ(console_mark(), c.mark) << c.lc_all;
  }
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

// A quiet console drops standard output but its warning lines, which go to
// the error stream in their place; what a keeping console passes on to it
// is treated the same.
TEST(console, quiet_keeps_only_warnings_and_errors) {
  console_capture direct;
  console_capture passed;
  direct.con().keep_quiet();
  passed.con().keep_quiet();
  console kept = console::keeping(passed.con());
  for (console* con : {&direct.con(), &kept}) {
    con->progress("Area: %s", "X");
    con->out("\tN/A\n");
    con->err("\t* Unable to open: %s!\n", "FILES.BBS");
    con->out("* Config file not found: %s\n", "TALLIER.CFG");
    con->out("%5u file(s) hit.\n* Warning!  Download file maximum hit\n", 0u);
  }
  kept.pass_on(passed.con());
  for (console_capture* c : {&direct, &passed}) {
    EXPECT_EQ(c->out(), "");
    EXPECT_EQ(c->err(),
              "\t* Unable to open: FILES.BBS!\n* Config file not found: TALLIER.CFG\n"
              "* Warning!  Download file maximum hit\n");
  }
}

}  // namespace
}  // namespace tallier

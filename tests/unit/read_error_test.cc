// Read errors of the status file and the logs are reported, never taken for
// the end of a short file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console_capture.h"
#include "collect/status_file.h"
#include "collect/user_log.h"

namespace tallier {
namespace {

// A file that gives its text in one read and then fails with EIO.
class failing_file : public sequential_file {
 public:
  explicit failing_file(std::string text) : text_(std::move(text)) {}
  io_status read(char* buf, size_t n, size_t* got) override {
    if (given_) {
      *got = 0;
      return io_status{EIO};
    }
    given_ = true;
    *got = std::min(n, text_.size());
    std::memcpy(buf, text_.data(), *got);
    return {};
  }

 private:
  std::string text_;
  bool given_ = false;
};

class failing_env : public env_wrapper {
 public:
  explicit failing_env(std::string text) : env_wrapper(env::system()), text_(std::move(text)) {}
  io_status open_sequential(const std::string&, std::unique_ptr<sequential_file>* f) override {
    *f = std::make_unique<failing_file>(text_);
    return {};
  }

 private:
  std::string text_;
};

TEST(read_error, status_file_is_unreadable_and_nothing_of_it_is_used) {
  failing_env e("\\MAX\\MAX.LOG\r\n9 5 126 \r\n9 41 7 \r\n\\BINK");
  console_capture c;
  settings s;
  collect_state st;
  EXPECT_EQ(read_statusfile(e, c.con(), s, st), status_read::failed);
  EXPECT_EQ(c.err(), "* Unable to open: TALLIER.DAT for input!\n");
  EXPECT_EQ(c.out(), "\xFE Reading status file           : TALLIER.DAT\n");
  EXPECT_TRUE(s.nolastdate);
  EXPECT_EQ(st.dltime, 0);
  EXPECT_EQ(st.freqtime, 0);
  EXPECT_EQ(st.lastlogdate.tm_mon, 0);
  EXPECT_EQ(st.lastlogdate.tm_year, 0);
}

TEST(read_error, user_log_counts_what_it_read_and_reports_the_error) {
  failing_env e("= 05 Oct 09:41:07 MAX1 DL-Z C:\\FILES\\EDITOR.ZIP\r\n");
  console_capture c;
  collect_state st;
  st.systemdate.tm_year = 126;
  st.systemdate.tm_mon = 11;
  download_table table(10);
  EXPECT_TRUE(parse_log(e, c.con(), "\\MAX\\MAX.LOG", st, table));
  EXPECT_EQ(c.err(), std::string("* Unable to read: \\MAX\\MAX.LOG: ") + std::strerror(EIO) + "\n");
  EXPECT_EQ(table.filecount(), 1u);
  EXPECT_EQ(st.curdate.tm_min, 41);
  EXPECT_TRUE(st.log_failed);
}

}  // namespace
}  // namespace tallier

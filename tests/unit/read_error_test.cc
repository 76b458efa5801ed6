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
  const saved_times times = read_status_file(e, c.con(), s);
  EXPECT_EQ(c.err(), "* Unable to open: TALLIER.DAT for input!\n");
  EXPECT_EQ(c.out(), "\xFE Reading status file           : TALLIER.DAT\n");
  EXPECT_FALSE(times.read);
  EXPECT_EQ(times.user_log.gate, 0);
  EXPECT_EQ(times.mailer.gate, 0);
  EXPECT_EQ(times.user_log.last.tm_mon, 0);
  EXPECT_EQ(times.user_log.last.tm_year, 0);
}

TEST(read_error, user_log_counts_what_it_read_and_reports_the_error) {
  failing_env e("= 05 Oct 09:41:07 MAX1 DL-Z C:\\FILES\\EDITOR.ZIP\r\n");
  console_capture c;
  collect_state st;
  st.run_date.tm_year = 126;
  st.run_date.tm_mon = 11;
  download_table table(10);
  const std::optional<log_pass> pass = read_user_log(e, c.con(), "\\MAX\\MAX.LOG", 0, st, table);
  ASSERT_TRUE(pass.has_value());
  EXPECT_EQ(c.err(), std::string("* Unable to read: \\MAX\\MAX.LOG: ") + std::strerror(EIO) + "\n");
  EXPECT_EQ(table.file_count(), 1u);
  EXPECT_EQ(pass->counts.total, 1u);
  EXPECT_EQ(pass->last.tm_min, 41);
}

}  // namespace
}  // namespace tallier

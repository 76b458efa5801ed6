// Read errors of the status file and the logs are reported, never taken for
// the end of a short file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "collect/status_file.h"
#include "collect/user_log.h"
#include "console_capture.h"
#include "fault_env.h"
#include "memory_env.h"
#include "platform/dos_path.h"

namespace tallier {
namespace {

// A file system holding `name` with `text`, whose second read (the first
// gives the whole text) fails with EIO.
struct failing_read {
  failing_read(const std::string& name, std::string_view text) : faults(files, {"read", 2, EIO}) {
    files.put(host_path(files, name), text);
  }
  memory_env files;
  fault_env faults;
};

TEST(read_error, status_file_is_unreadable_and_nothing_of_it_is_used) {
  failing_read e("TALLIER.DAT", "\\MAX\\MAX.LOG\r\n9 5 126 \r\n9 41 7 \r\n\\BINK");
  console_capture c;
  settings s;
  const saved_times times = read_status_file(e.faults, c.con(), s);
  EXPECT_EQ(c.err(), "* Unable to open: TALLIER.DAT for input!\n  TALLIER.DAT: Input/output error\n");
  EXPECT_EQ(c.out(), "\xFE Reading status file           : TALLIER.DAT\n");
  EXPECT_FALSE(times.read);
  EXPECT_TRUE(times.failed);
  EXPECT_EQ(times.user_log.gate, 0);
  EXPECT_EQ(times.mailer.gate, 0);
  EXPECT_EQ(times.user_log.last.tm_mon, 0);
  EXPECT_EQ(times.user_log.last.tm_year, 0);
}

TEST(read_error, user_log_counts_what_it_read_and_reports_the_error) {
  failing_read e("\\MAX\\MAX.LOG", "= 05 Oct 09:41:07 MAX1 DL-Z C:\\FILES\\EDITOR.ZIP\r\n");
  console_capture c;
  collect_state st;
  st.run_date.tm_year = 126;
  st.run_date.tm_mon = 11;
  download_table table(10);
  const log_pass pass = read_user_log(e.faults, c.con(), "\\MAX\\MAX.LOG", 0, st, table);
  ASSERT_TRUE(pass.opened);
  const std::string reason = std::strerror(EIO);
  EXPECT_EQ(c.err(), "* Unable to read: \\MAX\\MAX.LOG: " + reason + "\n  /MAX/MAX.LOG: " + reason + "\n");
  EXPECT_EQ(table.file_count(), 1u);
  EXPECT_EQ(pass.counts.total, 1u);
  EXPECT_EQ(pass.last.tm_min, 41);
  EXPECT_EQ(pass.result, outcome::went_on);
}

}  // namespace
}  // namespace tallier

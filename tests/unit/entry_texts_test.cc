// The entries of a log are held as views into the reader's buffer until it
// reads on: each is counted under its own name and time, wherever its line
// falls in the buffer.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "collect/download_record.h"
#include "collect/user_log.h"
#include "console_capture.h"
#include "memory_env.h"

namespace tallier {
namespace {

TEST(entry_texts, entries_of_lines_at_every_offset_of_the_buffer_keep_their_texts) {
  // Lines of every length between the download lines, over several of the
  // reader's buffers (64 KiB), so that download lines end at every offset
  // of one and straddle its end. Each entry has a name and a second of its
  // own; some names, two in a row, are upper-cased into a buffer of their
  // own, which the next one reuses while the one before is still held.
  std::string text, want;
  for (int i = 0; text.size() < 5 * 65536; ++i) {
    char time[16], name[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", 9 + i / 3600, i / 60 % 60, i % 60);
    std::snprintf(name, sizeof name, i % 4 < 2 ? "f%d.zip" : "F%d.ZIP", i);
    text += std::string(static_cast<size_t>(i % 97), 'y') + "\r\n";
    text += std::string("= 05 Oct ") + time + " MAX1 DL-Z C:\\FILES\\" + name + "\r\n";
    char line[64];
    std::snprintf(line, sizeof line, "2026-10-05 %s  %-12s  \\MAX\\MAX.LOG\r\n", time, name);
    for (char* c = line + 21; *c != ' '; ++c) *c = static_cast<char>(std::toupper(*c));
    want += line;
  }
  memory_env e;
  e.put("/MAX/MAX.LOG", text);
  console_capture c;
  collect_state st;
  st.run_date.tm_year = 126;
  st.run_date.tm_mon = 11;
  download_record counted;
  st.counted = &counted;
  download_table table(10000);
  const log_pass pass = read_user_log(e, c.con(), "\\MAX\\MAX.LOG", 0, st, table);
  EXPECT_EQ(pass.result, outcome::done);
  EXPECT_EQ(counted.text(), want);
  EXPECT_EQ(table.duplicate_downloads(), 0u);
}

}  // namespace
}  // namespace tallier

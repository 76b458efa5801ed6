// The lines of a log with a marker at a column, found across blocks, are
// those the line-by-line reading gives with that marker, byte for byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "collect/log_reader.h"
#include "console_capture.h"
#include "core/columns.h"
#include "fault_env.h"
#include "memory_env.h"

namespace tallier {
namespace {

using strings = std::vector<std::string>;

constexpr size_t column = 23;
// 23 characters before the marker, as the user log writes them.
const std::string head = "= 05 Oct 09:41:07 MAX1 ";

std::string download(const std::string& name) { return head + "DL-Z C:\\FILES\\" + name; }

// A line of `length` characters with the marker at its column.
std::string download_of_length(size_t length) {
  std::string line = download("LONG.ZIP");
  line.resize(length, 'x');
  return line;
}

// The log's lines with the marker, read by `read` (which reads the log as
// "C:\MAX\MAX.LOG" on `e`). The views of the lines given are held until the
// reader's keep(), and must show their lines at every line given meanwhile
// and at keep().
template <class reading>
strings marked(env& e, reading read) {
  console_capture c;
  log_reader log(e, c.con(), "C:\\MAX\\MAX.LOG");
  strings out;
  std::vector<std::string_view> held;
  bool lasted = true;
  auto check_held = [&] {
    for (size_t i = 0; i < held.size(); ++i) lasted = lasted && held[i] == out[out.size() - held.size() + i];
  };
  read(
      log,
      [&](std::string_view line) {
        check_held();
        out.emplace_back(line);
        held.push_back(line);
      },
      [&] {
        check_held();
        held.clear();
      });
  EXPECT_TRUE(lasted) << "a line's view changed before keep()";
  return out;
}

strings across_blocks(env& e) {
  return marked(e, [](log_reader& log, auto give, auto keep) {
    log.for_each_marked_line(column, "DL", give, keep);
  });
}

strings line_by_line(env& e) {
  return marked(e, [](log_reader& log, auto give, auto keep) {
    log.for_each_line(
        [&give](std::string_view line) {
          if (marker_at(line, column, "DL")) give(line);
        },
        keep);
  });
}

// The same text many times over, so that its lines meet the blocks and the
// buffer at many offsets.
std::string repeated(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Lines of every length from 0 to 99, each followed by a download line: the
// markers fall at every offset of a block, some straddling one.
std::string every_offset() {
  std::string text;
  for (size_t length = 0; length < 100; ++length) {
    const std::string name = std::string("F").append(std::to_string(length)).append(".ZIP");
    text += std::string(length, 'y') + "\r\n" + download(name) + "\r\n";
  }
  return text;
}

TEST(log_reader, marked_lines_across_blocks_are_those_of_the_line_by_line_reading) {
  const std::string a = download("A.ZIP");
  const std::string b = download("B.ZIP");
  const std::string filler = "+ 05 Oct 09:41:07 MAX1 John Smith calling (1st call today)\r\n";
  struct example {
    const char* what;
    std::string text;
    strings want;
  };
  const example examples[] = {
      {"CR LF lines", filler + a + "\r\n" + filler + b + "\r\n", {a, b}},
      {"LF lines", a + "\n" + b + "\n", {a, b}},
      {"a last line without a newline", filler + a, {a}},
      {"lines broken by CR alone are one line", a + "\r" + b + "\r\n", {a + b}},
      {"a CR alone a block after the marker", download_of_length(120) + "\r" + b + "\r\n",
       {download_of_length(120) + b}},
      {"a CR before the marker shifts it into its column", "= 05\r Oct 09:41:07 MAX1 DL-Z X.ZIP\r\n",
       {"= 05 Oct 09:41:07 MAX1 DL-Z X.ZIP"}},
      {"a CR between the marker's letters", head + "D\rL-Z X.ZIP\n" + filler, {head + "DL-Z X.ZIP"}},
      {"a CR that moves the marker out of its column", std::string("\r").append(head, 1).append("DL-Z X.ZIP\n"), {}},
      {"a line of 253 characters", download_of_length(253) + "\r\n" + b + "\r\n",
       {download_of_length(253), b}},
      {"a line of 254 characters", download_of_length(254) + "\r\n" + b + "\r\n",
       {download_of_length(254), b}},
      {"a line of 255 characters keeps 254", download_of_length(255) + "\r\n" + b + "\r\n",
       {download_of_length(254), b}},
      {"a line of 300 characters keeps 254", download_of_length(300) + "\n" + b + "\n",
       {download_of_length(254), b}},
      {"a marker at column 23 of a line's second piece is passed over",
       std::string(254, 'y') + a + "\r\n" + b + "\r\n", {b}},
      {"one-character lines", "x\nD\n" + a + "\nL\nx", {a}},
      {"a marker one column early or late", head.substr(1) + "DL-Z X.ZIP\n" + head + " DL-Z X.ZIP\n", {}},
      {"a marker at column 23 counted from the line before", "abc\n" + std::string(19, 'z') + "DL-Z X.ZIP\n", {}},
      {"a line that ends inside the marker", head + "D\nL-Z X.ZIP\n", {}},
      {"the log ends at a Ctrl-Z mid-block", filler + a + "\r\n\x1A" + b + "\r\n" + b + "\r\n", {a}},
      {"a Ctrl-Z inside the marker", filler + head + "D\x1AL-Z X.ZIP\r\n", {}},
  };
  for (const example& x : examples) {
    // Alone, and among other lines: the first line of a text and its last
    // bytes are read a line at a time, the rest across blocks.
    for (const std::string& text : {x.text, filler + x.text + "\n" + filler + filler + filler}) {
      SCOPED_TRACE(std::string(x.what) + ": " + ::testing::PrintToString(text));
      memory_env e;
      e.put("/MAX/MAX.LOG", text);
      EXPECT_EQ(across_blocks(e), x.want);
      EXPECT_EQ(line_by_line(e), x.want);
    }
  }
}

TEST(log_reader, marked_lines_across_blocks_and_buffers_are_those_of_the_line_by_line_reading) {
  // Texts larger than the reader's buffer, so that lines straddle it too.
  const std::string a = download("A.ZIP");
  const std::string b = download("B.ZIP");
  const std::pair<const char*, std::string> texts[] = {
      {"markers at every offset", repeated(every_offset(), 12)},
      {"long lines among them",
       repeated(every_offset() + download_of_length(300) + "\r\n" + std::string(600, 'D') + "L\r\n", 10)},
      {"CR alone among them",
       repeated(every_offset() + "= 05 Oct\r 09:41:07 MAX1 DL-Z C.ZIP\n" + a + "\r" + b + "\n", 12)},
  };
  for (const auto& [what, text] : texts) {
    SCOPED_TRACE(what);
    memory_env e;
    e.put("/MAX/MAX.LOG", text);
    const strings got = across_blocks(e);
    EXPECT_GE(got.size(), 100u * 10);
    EXPECT_EQ(got, line_by_line(e));
  }
}

TEST(log_reader, marked_lines_across_blocks_end_at_a_read_error_as_line_by_line) {
  // The first read fills the buffer; the second fails.
  const std::string text = repeated(every_offset(), 20);
  auto read = [&text](auto reading) {
    memory_env files;
    files.put("/MAX/MAX.LOG", text);
    fault_env faults(files, {"read", 2, EIO});
    return reading(faults);
  };
  const strings got = read(across_blocks);
  EXPECT_FALSE(got.empty());
  EXPECT_LT(got.size(), 100u * 20);
  EXPECT_EQ(got, read(line_by_line));
}

}  // namespace
}  // namespace tallier

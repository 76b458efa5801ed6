// The line loop of a listing: which lines its action (counting or stripping)
// is given and which go through as they are, with a writer and without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/line_rewriter.h"
#include "platform/block_search.h"

namespace tallier {
namespace {

class text_file : public sequential_file {
 public:
  explicit text_file(std::string bytes) : bytes_(std::move(bytes)) {}
  io_status read(char* buf, size_t n, size_t* got) override {
    *got = bytes_.copy(buf, n, pos_);
    pos_ += *got;
    return {};
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

class text_sink : public writable_file {
 public:
  io_status append(std::string_view d) override {
    data += d;
    return {};
  }
  io_status flush() override { return {}; }
  io_status sync() override { return {}; }
  io_status close() override { return {}; }
  std::string data;
};

enum class action { count, strip };

struct loop_result {
  std::string text;  // what was written; empty without a writer
  count_t hits = 0;
  size_t offers = 0;
};

// Counting runs the loop built for every processor unless told otherwise.
loop_result run_loop(const std::string& text, action a, bool writes, const settings& cfg = {},
                     bool wide_vectors = false) {
  download_table downloads(10);
  for (int i = 0; i < 2; ++i) downloads.count_download("EDITOR.ZIP");
  line_rewriter rewriter(cfg);
  top_offers offers;
  listing_state state;
  text_file in(text);
  text_sink out;
  dos_text_reader reader(in);
  dos_text_writer writer(out);
  dos_text_writer* to = writes ? &writer : nullptr;
  if (a == action::count) {
    rewriter.count_lines_built_for(wide_vectors, reader, to, downloads, offers, state);
  } else {
    rewriter.strip_lines(reader, to, state);
  }
  EXPECT_TRUE(writer.finish(dos_text_writer::ending::handed_over).ok());
  return {out.data, state.hits, offers.size()};
}

TEST(line_loop, gives_its_action_every_line_that_can_be_an_entry) {
  const std::string longest(max_entry_line - 11, 'x');
  const std::string too_long(max_entry_line - 10, 'x');
  struct row {
    const char* what;
    std::string in;
    action a;
    std::string out;
    count_t hits;
    size_t offers;
  } rows[] = {
      {"an entry gets its field", "EDITOR.ZIP Editor\r\n", action::count,
       "EDITOR.ZIP <2> Editor\r\n", 1, 1},
      {"an entry not downloaded gets a zero", "OTHER.ZIP  Other\r\n", action::count,
       "OTHER.ZIP  <0> Other\r\n", 0, 0},
      {"empty lines stay", "\r\n\r\nEDITOR.ZIP Editor\r\n\r\n", action::count,
       "\r\n\r\nEDITOR.ZIP <2> Editor\r\n\r\n", 1, 1},
      {"one last character without a line end stays", "EDITOR.ZIP Editor\r\nX", action::count,
       "EDITOR.ZIP <2> Editor\r\nX", 1, 1},
      {"a line of one character and its line end is the action's", "X\r\n", action::count,
       "X\r\n", 0, 0},
      // At the length limit the line gives up the room of the brackets and
      // the digit for its field.
      {"the longest entry line is the action's", "EDITOR.ZIP " + longest + "\r\n", action::count,
       "EDITOR.ZIP <2> " + longest.substr(0, longest.size() - 3) + "\r\n", 1, 1},
      {"a longer line goes through", "EDITOR.ZIP " + too_long + "\r\n", action::count,
       "EDITOR.ZIP " + too_long + "\r\n", 0, 0},
      {"a last line without its line end is the action's", "EDITOR.ZIP Editor", action::count,
       "EDITOR.ZIP <2> Editor\r\n", 1, 1},
      {"stripping removes the field", "EDITOR.ZIP <2> Editor\r\nX\r\n\r\nY", action::strip,
       "EDITOR.ZIP Editor\r\nX\r\n\r\nY", 1, 0},
      {"stripping leaves a longer line", "EDITOR.ZIP <2> " + too_long + "\r\n", action::strip,
       "EDITOR.ZIP <2> " + too_long + "\r\n", 0, 0},
      {"stripping counts the lines that lost a field", "A.ZIP <1> a\r\nB.ZIP b\r\nC.ZIP [3] c\r\n",
       action::strip, "A.ZIP a\r\nB.ZIP b\r\nC.ZIP c\r\n", 2, 0},
  };
  for (const row& r : rows) {
    const loop_result written = run_loop(r.in, r.a, true);
    EXPECT_EQ(written.text, r.out) << r.what;
    EXPECT_EQ(written.hits, r.hits) << r.what;
    EXPECT_EQ(written.offers, r.offers) << r.what;
    // Without a writer nothing is written, and the hits and offers are the same.
    const loop_result unwritten = run_loop(r.in, r.a, false);
    EXPECT_EQ(unwritten.text, "") << r.what;
    EXPECT_EQ(unwritten.hits, r.hits) << r.what;
    EXPECT_EQ(unwritten.offers, r.offers) << r.what;
  }
}

TEST(line_loop, built_for_wide_vectors_writes_what_the_loop_for_every_processor_writes) {
  if (wide_block_search() == nullptr) GTEST_SKIP() << "this processor has no AVX2 with BMI1 and BMI2";
  // Listings of random lines (entries downloaded and not, old fields,
  // brackets, directives, dates, lines up to the limit and past it) larger
  // than the reader's buffer, under settings that take each form of the
  // searches.
  const std::vector<std::string> starts = {"EDITOR.ZIP ", "editor.zip  ", "OTHER.ARJ ", "X ", "ABCDEFGHIJKLM ",
                                           "=", ""};
  const std::string chars = "   \t\r\f19 0aZ//<>[](){}--\x82.";
  settings nodates;
  nodates.skip_file_dates = false;
  settings column;
  column.insert_column = 16;
  settings four_pairs;
  four_pairs.search_open = "([{<";
  four_pairs.search_close = ")]}>";
  uint32_t seed = 25;
  auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (const settings& cfg : {settings{}, nodates, column, four_pairs}) {
    std::string text;
    while (text.size() < 150000) {
      std::string line = starts[next() % starts.size()];
      const size_t length = next() % 16 == 0 ? max_entry_line - 5 + next() % 10 : line.size() + next() % 70;
      while (line.size() < length) line += next() % 3 == 0 ? chars[next() % chars.size()] : 'd';
      text += line + (next() % 50 == 0 ? "\n" : "\r\n");
    }
    const loop_result narrow = run_loop(text, action::count, true, cfg, false);
    const loop_result wide = run_loop(text, action::count, true, cfg, true);
    EXPECT_EQ(wide.text, narrow.text);
    EXPECT_EQ(wide.hits, narrow.hits);
    EXPECT_EQ(wide.offers, narrow.offers);
    EXPECT_GT(narrow.hits, 100u);
  }
}

}  // namespace
}  // namespace tallier

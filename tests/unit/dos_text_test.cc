// Reading and writing DOS text files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fault_env.h"
#include "memory_env.h"
#include "platform/dos_text.h"

namespace tallier {
namespace {

// Bytes in memory, handed out at most `step` at a time, as a slow file would.
class memory_file : public sequential_file {
 public:
  memory_file(std::string bytes, size_t step) : bytes_(std::move(bytes)), step_(step) {}
  io_status read(char* buf, size_t n, size_t* got) override {
    *got = std::min({n, step_, bytes_.size() - pos_});
    bytes_.copy(buf, *got, pos_);
    pos_ += *got;
    return {};
  }

 private:
  std::string bytes_;
  size_t step_;
  size_t pos_ = 0;
};

std::vector<std::string> pieces(const std::string& bytes, size_t max, size_t step) {
  memory_file f(bytes, step);
  dos_text_reader reader(f);
  std::vector<std::string> out;
  std::string_view piece;
  while (reader.read_piece(max, &piece)) out.emplace_back(piece);
  return out;
}

std::vector<std::string> lines(const std::string& bytes, size_t step) {
  memory_file f(bytes, step);
  dos_text_reader reader(f);
  std::vector<std::string> out;
  std::string_view line;
  bool newline = false;
  while (reader.read_line(&line, &newline)) out.push_back(std::string(line) + (newline ? "|" : "$"));
  return out;
}

using strings = std::vector<std::string>;

// lines() taken as the listing loop takes them: by while_whole_lines, with
// read_line for each line it leaves; a visit that returns false (every
// fifth) has had its line.
strings lines_whole_first(const std::string& bytes, size_t step) {
  memory_file f(bytes, step);
  dos_text_reader reader(f);
  strings out;
  size_t visits = 0;
  std::string_view line;
  bool newline = false;
  for (;;) {
    if (!reader.while_whole_lines([&](std::string_view whole_line) {
          out.push_back(std::string(whole_line) + "|");
          return ++visits % 5 != 0;
        })) {
      continue;
    }
    if (!reader.read_line(&line, &newline)) break;
    out.push_back(std::string(line) + (newline ? "|" : "$"));
  }
  return out;
}

TEST(dos_text_reader, pieces_drop_returns_and_stop_at_ctrl_z) {
  for (size_t step : {1, 3, 7, 100000}) {
    EXPECT_EQ(pieces("ab\r\ncd\r\n", 254, step), (strings{"ab\n", "cd\n"})) << step;
    EXPECT_EQ(pieces("a\rb\n\x1A" "after\n", 254, step), (strings{"ab\n"})) << step;
    EXPECT_EQ(pieces("last", 254, step), (strings{"last"})) << step;
    EXPECT_EQ(pieces(std::string("n\0l\n", 4), 254, step), (strings{std::string("n\0l\n", 4)}));
    EXPECT_EQ(pieces("\n\n", 254, step), (strings{"\n", "\n"}));
    EXPECT_EQ(pieces("", 254, step), strings{});
    // A line longer than a piece goes on in the next piece.
    EXPECT_EQ(pieces("abcdefg\nh\n", 3, step), (strings{"abc", "def", "g\n", "h\n"})) << step;
    EXPECT_EQ(pieces("abc\n", 3, step), (strings{"abc", "\n"})) << step;
    // Carriage returns do not count toward a piece, wherever they stand.
    EXPECT_EQ(pieces("ab\r\n", 3, step), (strings{"ab\n"})) << step;
    EXPECT_EQ(pieces("abc\r\n", 3, step), (strings{"abc", "\n"})) << step;
    EXPECT_EQ(pieces("a\rbcd\r\n\r\r\n", 3, step), (strings{"abc", "d\n", "\n"})) << step;
    EXPECT_EQ(pieces("ab\r\r\ncd\r", 3, step), (strings{"ab\n", "cd"})) << step;
  }
}

TEST(dos_text_reader, whole_lines_of_any_length) {
  std::string big(200000, 'x');
  for (size_t step : {1, 5, 100000}) {
    EXPECT_EQ(lines("a\r\n\r\nb", step), (strings{"a|", "|", "b$"})) << step;
    EXPECT_EQ(lines("a\n\x1A\n", step), (strings{"a|"})) << step;
    EXPECT_EQ(lines("\r\r\r", step), strings{}) << step;
    EXPECT_EQ(lines("a\rb\r\n\rc\r\r", step), (strings{"ab|", "c$"})) << step;
  }
  EXPECT_EQ(lines(big + "\n" + big, 70000), (strings{big + "|", big + "$"}));
  // A carriage return on the last byte read, a line feed of an earlier read
  // after it in the buffer.
  EXPECT_EQ(lines_whole_first("aaaaaa\n\nc\nbbb\r", 8), (strings{"aaaaaa|", "|", "c|", "bbb$"}));
}

// The pieces of at most `max` characters of a text without Ctrl-Z, as
// read_piece gives them: its carriage returns dropped, a piece ending after
// each line feed.
strings pieces_by_rule(const std::string& bytes, size_t max) {
  strings out(1);
  for (char c : bytes) {
    if (c == '\r') continue;
    out.back() += c;
    if (c == '\n' || out.back().size() == max) out.emplace_back();
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

TEST(dos_text_reader, line_ends_are_found_at_every_offset_among_their_neighbour_bytes) {
  // Texts of the bytes next to the line feed and carriage return in value
  // (0x08 to 0x0F, which the search looks at more closely) and letters, with
  // line ends at every offset of a word, each read in pieces, in whole
  // lines, and whole lines first as the log and listing readers read them. One text in
  // four is long enough, and read in reads large enough, for lines that
  // cross blocks of 64 bytes in the buffer.
  const std::string alphabet = "\n\r\r\b\t\v\f\x0E\x0F\x01\x7F\x8A\xFF" "ab";
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const size_t length = next() % (round % 4 == 0 ? 400 : 80);
    for (size_t i = 0; i < length; ++i) {
      text += next() % 3 == 0 ? alphabet[next() % alphabet.size()] : 'x';
    }
    for (size_t max : {3, 8, 9, 17, 254}) {
      const size_t step = 1 + next() % (round % 4 == 0 ? 500 : 40);
      SCOPED_TRACE(::testing::PrintToString(text) + " max " + std::to_string(max) + " step " +
                   std::to_string(step));
      const strings want = pieces_by_rule(text, max);
      EXPECT_EQ(pieces(text, max, step), want);
      memory_file f(text, step);
      dos_text_reader reader(f);
      strings mixed;
      std::string_view piece;
      for (;;) {
        reader.for_each_whole_line(max, [&](std::string_view line) { mixed.push_back(std::string(line) + "\n"); });
        if (!reader.read_piece(max, &piece)) break;
        mixed.emplace_back(piece);
      }
      EXPECT_EQ(mixed, want);
    }
    strings whole;
    for (const std::string& p : pieces_by_rule(text, std::string::npos)) {
      whole.push_back(p.back() == '\n' ? p.substr(0, p.size() - 1) + "|" : p + "$");
    }
    EXPECT_EQ(lines(text, 1 + next() % 40), whole) << ::testing::PrintToString(text);
    EXPECT_EQ(lines_whole_first(text, 1 + next() % (round % 4 == 0 ? 500 : 40)), whole)
        << ::testing::PrintToString(text);
  }
}

// A file that fails after handing out some bytes.
class failing_file : public sequential_file {
 public:
  io_status read(char* buf, size_t n, size_t* got) override {
    if (calls_++ == 0) {
      *got = std::min<size_t>(n, 3);
      std::memcpy(buf, "ab\n", *got);
      return {};
    }
    *got = 0;
    return io_status{EIO};
  }

 private:
  int calls_ = 0;
};

TEST(dos_text_reader, read_error_ends_the_text_and_is_kept) {
  failing_file f;
  dos_text_reader reader(f);
  std::string_view piece;
  ASSERT_TRUE(reader.read_piece(254, &piece));
  EXPECT_EQ(piece, "ab\n");
  EXPECT_FALSE(reader.read_piece(254, &piece));
  EXPECT_EQ(reader.status().error, EIO);
}

class string_sink : public writable_file {
 public:
  io_status append(std::string_view d) override {
    data += d;
    return {};
  }
  io_status flush() override { return {}; }
  io_status sync() override {
    synced = true;
    return {};
  }
  io_status close() override { return {}; }
  std::string data;
  bool synced = false;
};

TEST(dos_text_writer, newlines_become_crlf) {
  string_sink sink;
  dos_text_writer w(sink);
  w.write("a\nb");
  w.write("\n\n");
  w.write_line(std::string("n\0l", 3));
  EXPECT_TRUE(w.finish(dos_text_writer::ending::durable).ok());
  EXPECT_EQ(sink.data, std::string("a\r\nb\r\n\r\nn\0l\r\n", 13));
  EXPECT_TRUE(sink.synced);
}

TEST(dos_text_writer, lines_written_in_place_are_those_write_line_writes) {
  // Lines of every length up to the room, across many drains, with the
  // writer's own writes between them; a room past what the buffer is made
  // with grows it.
  for (size_t room : {size_t{1}, size_t{300}, size_t{5000}}) {
    string_sink in_place_sink, plain_sink;
    std::string buffer;
    dos_text_writer in_place_writer(in_place_sink, buffer), plain(plain_sink);
    dos_text_writer::in_place lines(in_place_writer, room);
    for (size_t i = 0, written = 0; written < 200000; ++i) {
      const std::string line(i * 7 % (room + 1), static_cast<char>('a' + i % 26));
      if (i % 37 == 0) {
        lines.write_line(line);
      } else {
        char* at = lines.line_space();
        line.copy(at, line.size());
        lines.end_line(at + line.size());
      }
      plain.write_line(line);
      written += line.size() + 2;
    }
    lines.give_back();
    EXPECT_TRUE(in_place_writer.finish(dos_text_writer::ending::handed_over).ok());
    EXPECT_TRUE(plain.finish(dos_text_writer::ending::handed_over).ok());
    EXPECT_EQ(in_place_sink.data, plain_sink.data) << room;
  }
}

TEST(sync_files, gives_each_file_its_own_status_when_flushed_side_by_side) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("tallier-sync-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<std::string> paths;
  for (int i = 0; i < 20; ++i) {
    paths.push_back((dir / ('F' + std::to_string(i))).string());
    // Every seventh is missing.
    if (i % 7 != 3) std::ofstream(paths.back()) << "text " << i;
  }
  std::vector<io_status> results;
  env::system().sync_files(paths, &results);
  ASSERT_EQ(results.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(results[i].error, i % 7 == 3 ? ENOENT : 0) << paths[i];
  }
  env::system().sync_directories({dir.string(), (dir / "missing").string()});
  fs::remove_all(dir);
}

TEST(replace_text_files, writes_whole_files_and_keeps_their_modes) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("tallier-replace-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string status = (dir / "TALLIER.DAT").string(), top = (dir / "TOPLIST.TXT").string(),
                    missing = (dir / "NO" / "X.DAT").string();
  std::ofstream(status) << "old";
  fs::permissions(status, fs::perms::owner_read | fs::perms::owner_write);
  const whole_text files[] = {{top, "top\n"}, {missing, "x"}, {status, "new\n"}};
  std::vector<io_status> results;
  replace_text_files(env::system(), files, &results);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_TRUE(results[0].ok());
  // A directory that does not exist: the error comes back, nothing is left.
  EXPECT_EQ(results[1].error, ENOENT);
  EXPECT_TRUE(results[2].ok());
  for (const auto& [path, text] : {std::pair{top, "top\r\n"}, std::pair{status, "new\r\n"}}) {
    std::stringstream written;
    written << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(written.str(), text) << path;
  }
  EXPECT_EQ(fs::status(status).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  fs::remove_all(dir);
}

// Two files in one directory and one in another, then a power loss: every
// file written is there whole and every other keeps its old text. A
// directory is flushed once, by its last rename.
TEST(replace_text_files, every_file_written_survives_a_power_loss) {
  const std::string first = "/BBS/TOPLIST.TXT", second = "/BBS/TOPLIST.ANS", third = "/TALLIER.DAT";
  const struct {
    const char* what;
    fault made;
    bool written[3];
  } cases[] = {
      {"all written", {}, {true, true, true}},
      {"the second cannot be flushed", {"sync", 2, EIO}, {true, false, true}},
      {"the last rename into a directory fails, after one into it", {"replace", 2, EIO}, {true, false, true}},
      {"the first cannot be made", {"create", 1, EACCES}, {false, true, true}},
  };
  for (const auto& c : cases) {
    memory_env disk;
    for (const std::string& path : {first, second, third}) disk.put(path, "old");
    fault_env e(disk, c.made);
    const whole_text files[] = {{first, "1"}, {second, "2"}, {third, "3"}};
    std::vector<io_status> results;
    replace_text_files(e, files, &results);
    disk.lose_power(unflushed_text::lost);
    for (size_t i = 0; i < 3; ++i) {
      const std::string* text = disk.get(files[i].host_path);
      ASSERT_NE(text, nullptr) << c.what << ", file " << i;
      EXPECT_EQ(*text, c.written[i] ? files[i].text : "old") << c.what << ", file " << i;
      EXPECT_EQ(results[i].ok(), c.written[i]) << c.what << ", file " << i;
    }
    size_t flushes_of_bbs = 0;
    for (const memory_operation& op : disk.operations()) {
      flushes_of_bbs += (op.kind == "sync_dir" && op.path == "/BBS") || (op.kind == "replace" && op.to.starts_with("/BBS/"));
    }
    EXPECT_EQ(flushes_of_bbs, 1u) << c.what;
  }
}

// Pieces as the log and configuration readers take them: of a line longer
// than a piece only the first comes.
std::vector<std::string> first_pieces(const std::string& bytes, size_t max, size_t step) {
  memory_file f(bytes, step);
  dos_text_reader reader(f);
  std::vector<std::string> out;
  std::string_view piece;
  while (reader.read_piece(max, &piece)) {
    out.emplace_back(piece);
    if (piece.back() != '\n') reader.skip_line();
  }
  return out;
}

TEST(dos_text_reader, the_rest_of_a_long_line_is_skipped) {
  const std::string long_line = std::string(70000, 'x') + "\r\nnext\n";
  for (size_t step : {1, 3, 100000}) {
    EXPECT_EQ(first_pieces("abcdefg\nh\n", 3, step), (strings{"abc", "h\n"})) << step;
    EXPECT_EQ(first_pieces("abc\nd\n", 3, step), (strings{"abc", "d\n"})) << step;
    EXPECT_EQ(first_pieces("ab\r\r\ncdef", 3, step), (strings{"ab\n", "cde"})) << step;
    EXPECT_EQ(first_pieces("abcd\x1A" "ef\ng\n", 3, step), (strings{"abc"})) << step;
    EXPECT_EQ(first_pieces(long_line, 254, step), (strings{std::string(254, 'x'), "next\n"})) << step;
  }
}

// The lines of a text, then what follows its Ctrl-Z.
std::string lines_and_rest(const std::string& bytes, size_t step) {
  memory_file f(bytes, step);
  dos_text_reader reader(f);
  std::string out;
  std::string_view line;
  bool newline = false;
  while (reader.read_line(&line, &newline)) out += std::string(line) + (newline ? "|" : "$");
  return out + "#" + reader.rest_after_ctrl_z();
}

TEST(dos_text_reader, what_follows_a_ctrl_z_is_kept_unchanged) {
  const std::string big(100000, 'y');
  for (size_t step : {1, 3, 100000}) {
    EXPECT_EQ(lines_and_rest("a\r\n\x1A" "b\r\n\x1A" "c", step), "a|#\x1A" "b\r\n\x1A" "c") << step;
    EXPECT_EQ(lines_and_rest("a\x1A" "b", step), "a$#\x1A" "b") << step;
    EXPECT_EQ(lines_and_rest("\x1A" "b", step), "#\x1A" "b") << step;
    // An editor's end of file, and a text without one, leave nothing.
    EXPECT_EQ(lines_and_rest("a\r\n\x1A\r\n\x1A\n", step), "a|#") << step;
    EXPECT_EQ(lines_and_rest("a\r\n", step), "a|#") << step;
    EXPECT_EQ(lines_and_rest("a\n\x1A" + big, step), "a|#\x1A" + big) << step;
  }
}

}  // namespace
}  // namespace tallier

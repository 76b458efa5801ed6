// DOS text files: reading drops every carriage return and stops at the first
// Ctrl-Z (what follows it can be had unchanged); writing turns every newline
// into carriage return and line feed.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/block_search.h"
#include "platform/byte_search.h"
#include "platform/env.h"
#include "platform/little_endian.h"

namespace tallier {

class dos_text_reader {
 public:
  explicit dos_text_reader(sequential_file& file) : dos_text_reader(file, own_buffer_) {}
  // Reads through `buffer`, which the caller keeps from text to text.
  dos_text_reader(sequential_file& file, std::vector<char>& buffer);

  // The next piece of at most `max` characters, ending after the first
  // newline when one comes sooner (as a fixed line buffer reads a line).
  // False at the end of the text. The view lasts until the next call.
  bool read_piece(size_t max, std::string_view* piece) {
    bool newline = false;
    return whole_line(max, true, piece, &newline) || take(max, true, piece, &newline);
  }

  // Every line and piece given is followed by this many bytes that can be
  // read (the text after it, or filler), so that a search may test whole
  // blocks past its end.
  static constexpr size_t padding = 64;

  // The next whole line without its newline; *newline tells whether it had
  // one. False at the end of the text. The view lasts until the next call.
  // Always inline, as whole_line is: a loop built for AVX2 takes it in too,
  // where the compiler would call the form built for every processor.
  [[gnu::always_inline]] bool read_line(std::string_view* line, bool* newline) {
    constexpr size_t any_length = static_cast<size_t>(-1);
    if (whole_line(any_length, false, line, newline)) return true;
    // The other cases give their line through places of their own, so that
    // the caller's line and flag need none in memory.
    std::string_view taken;
    bool taken_newline = false;
    const bool any = take(any_length, false, &taken, &taken_newline);
    *line = taken;
    *newline = taken_newline;
    return any;
  }

  // Gives visit(line) each next line that read_line would take in its
  // common case (whole in the buffer, no carriage return but the one of a
  // CR LF line end), newline removed, while visit returns true; the place
  // in the buffer is held in a local meanwhile, so that the lines need no
  // load or store of it. Returns false when visit did, true at the first
  // line it does not take (read_line then takes it). The view lasts as a
  // read_line's does.
  template <class visitor>
  [[gnu::always_inline]] bool while_whole_lines(visitor visit) {
    char* const buf = buf_.data();
    const char* const end = buf + end_;
    char* start = buf + pos_;
    for (;;) {
      // The line end with the byte after it in the buffer (one on the
      // buffer's last byte is read_line's): one test tells a CR LF, with no
      // test of its own for the carriage return and its line feed.
      const size_t limit = static_cast<size_t>(end - start);
      const uint64_t ends = line_end_bits(start);
      const size_t n = ends != 0 ? static_cast<size_t>(std::countr_zero(ends))
                                 : line_end_past_64(start, limit);
      if (n + 1 >= limit) break;
      size_t raw = n;  // where the newline is
      if (little_endian_word<uint16_t>(start + n) == crlf) {
        raw = n + 1;
      } else if (start[n] != '\n') {
        break;
      }
      char* const next = start + raw + 1;
      if (!visit(std::string_view(start, n))) {
        pos_ = static_cast<size_t>(next - buf);
        return false;
      }
      start = next;
    }
    pos_ = static_cast<size_t>(start - buf);
    return true;
  }

  // Gives visit(line) each next line without its newline while it lies
  // whole in the buffer, its newline within `max` characters, with no
  // carriage return but the one of a CR LF line end: what read_piece(max)
  // would give, newline removed. Stops, having taken nothing more, at the
  // first line that is not so (read_piece then takes it) or at the end of
  // the buffer. The loop only reads the buffer: each view lasts until the
  // next read_piece, read_line or skip_line, which may change its bytes or
  // read the file on; visit must not read this text. The line ends of a
  // block of 64 bytes are kept as bits, so that each byte is searched once,
  // however many lines end in its block; the place and the bits are held in
  // locals for the whole buffer.
  template <class visitor>
  void for_each_whole_line(size_t max, visitor visit) {
    const char* const buf = buf_.data();
    const size_t end = end_;
    size_t pos = pos_;
    size_t block = block_;
    uint64_t ends = ends_;
    if (pos - block >= 64) {  // also when the place lies before the block
      block = pos;
      ends = line_end_bits(buf + block);
    }
    for (;;) {
      ends &= ~uint64_t{0} << (pos - block);
      const size_t limit = std::min(max, end - pos);
      while (ends == 0 && block + 64 - pos < limit) {
        block += 64;
        ends = line_end_bits(buf + block);
      }
      if (ends == 0) break;
      const size_t n = block + static_cast<size_t>(std::countr_zero(ends)) - pos;
      size_t raw;  // where the newline is
      if (!whole_line_end(buf + pos, n, limit, &raw)) break;
      const std::string_view line(buf + pos, n);
      pos += raw + 1;
      if (pos - block >= 64) {
        block = pos;
        ends = line_end_bits(buf + block);
      }
      visit(line);
    }
    pos_ = pos;
    block_ = block;
    ends_ = ends;
  }

  // Gives visit(line) each next line that has the characters `first` and
  // `second` at `column` (counted from 0), as read_piece(max) would give it,
  // newline removed, passing over the others: what for_each_whole_line would
  // give, those lines alone. The pairs of a block of 64 bytes are found at
  // once (a run of blocks at a time, by the search this processor runs best)
  // and only a pair at a line start's column is looked at, so that a
  // line without one costs nothing of its own. Stops, having given every
  // line before its place and none after it, at a line it cannot judge so
  // (a carriage return that is not part of a CR LF line end, which is
  // dropped and shifts the columns after it; a line not whole in the buffer
  // within `max` characters): read_piece then takes that line. `max` is
  // more than column + 2. The loop only reads the buffer: each view lasts
  // as in for_each_whole_line; visit must not read this text.
  template <class visitor>
  void for_each_line_with_pair(size_t max, size_t column, char first, char second, visitor visit) {
    const char* const buf = buf_.data();
    const size_t start = pos_;  // a line start
    size_t done = start;        // every line before it given or passed over
    size_t block = start;
    uint64_t found[pair_run];
    // A block is searched with the byte after it, which must be text too:
    // a run of blocks at a time, up to the first with a lone carriage return.
    while (block + 65 <= end_) {
      const size_t blocks = std::min(pair_run, (end_ - 1 - block) / 64);
      uint64_t with_pairs;
      const size_t searched = search_.pairs(buf + block, blocks, first, second, found, &with_pairs);
      for (; with_pairs != 0; with_pairs &= with_pairs - 1) {
        const size_t i = static_cast<size_t>(std::countr_zero(with_pairs));
        for (uint64_t pairs = found[i]; pairs != 0; pairs &= pairs - 1) {
          const size_t at = block + 64 * i + static_cast<size_t>(std::countr_zero(pairs));
          if (at < start + column) continue;
          const size_t line = at - column;
          if (line != start && buf[line - 1] != '\n') continue;
          const size_t limit = std::min(max, end_ - line);
          const size_t n = first_line_end(buf + line, limit);
          // The line ends before the pair: the pair lies in a later line,
          // not at its column.
          if (n < column) continue;
          size_t raw;  // where the newline is
          if (!whole_line_end(buf + line, n, limit, &raw)) {
            pos_ = line;
            return;
          }
          visit(std::string_view(buf + line, n));
          done = line + raw + 1;
        }
      }
      block += 64 * searched;
      if (searched < blocks) break;
    }
    // The lines whose pair would reach this block are not judged yet: the
    // next place is the start of the first of them, or of one before it
    // that was passed over.
    pos_ = done;
    for (size_t line = block >= column + 2 ? block - column - 2 : 0; line > done; --line) {
      if (buf[line - 1] == '\n') {
        pos_ = line;
        break;
      }
    }
  }

  // Passes over the rest of the current line, its newline included: the
  // rest of a line longer than a piece is never read as a line of its own.
  void skip_line();

  // After the end of the text: the Ctrl-Z that ended it and every byte
  // after it, unchanged, unless they are only line ends and Ctrl-Zs (an
  // editor's end of file); empty otherwise.
  std::string rest_after_ctrl_z();

  // The first read error; the text then ends early.
  const io_status& status() const { return status_; }

 private:
  // The common case, inline: the next line lies whole in the buffer within
  // `max` characters and has no carriage return but the one of a CR LF line
  // end. False, having taken nothing, otherwise. One search finds the first
  // line end or carriage return.
  [[gnu::always_inline]] bool whole_line(size_t max, bool keep_newline, std::string_view* out, bool* newline) {
    char* start = buf_.data() + pos_;
    const size_t limit = std::min(max, end_ - pos_);
    const size_t n = first_line_end(start, limit);
    size_t raw = n;  // where the newline is
    if (n == limit) return false;
    if (start[n] == '\r') {
      raw = n + 1;
      if (raw == limit || start[raw] != '\n') return false;
    }
    // A piece keeps its newline: the line feed takes the place of a
    // carriage return before it. (A line is not written to: a byte stored
    // into it would stall the reading of its blocks that follows.)
    if (keep_newline) start[n] = '\n';
    pos_ += raw + 1;
    *newline = true;
    *out = std::string_view(start, keep_newline ? n + 1 : n);
    return true;
  }
  // The offset of the first line feed or carriage return among the `count`
  // bytes at `text`, `count` when there is none. The first 64 bytes at
  // once, where most lines end, then sixteen at a time: the buffer has room
  // for the blocks that reach past its text.
  static size_t first_line_end(const char* text, size_t count) {
    const uint64_t ends = line_end_bits(text);
    if (ends != 0) {
      const size_t at = static_cast<size_t>(std::countr_zero(ends));
      return at < count ? at : count;
    }
    return line_end_past_64(text, count);
  }
  // first_line_end for a text with no line end among its first 64 bytes.
  static size_t line_end_past_64(const char* text, size_t count) {
    for (size_t i = 64; i < count; i += 16) {
      if (const uint32_t bits = bits_equal(text + i, '\n', '\r')) {
        const size_t at = i + static_cast<size_t>(std::countr_zero(bits));
        return at < count ? at : count;
      }
    }
    return count;
  }
  // Whether a line at `line` whose first line feed or carriage return lies
  // `n` bytes on, within `limit` bytes of the buffer, is a whole line of the
  // common form, and then where its newline is (*raw: n, or n + 1 after the
  // carriage return of a CR LF line end). Not a carriage return alone, nor
  // a newline on the last byte the line may take (read_piece gives such a
  // line the same).
  [[gnu::always_inline]] static bool whole_line_end(const char* line, size_t n, size_t limit,
                                                    size_t* raw) {
    if (n + 1 >= limit) return false;
    *raw = n;
    if (line[n] != '\n') {
      if (line[n + 1] != '\n') return false;
      *raw = n + 1;
    }
    return true;
  }
  // A CR LF read as a number (little_endian_word).
  static constexpr uint16_t crlf = '\r' | '\n' << 8;
  // The line feeds and carriage returns of the 64 bytes at `text` as bits
  // (the buffer has room for a block past its text).
  [[gnu::always_inline]] static uint64_t line_end_bits(const char* text) {
    return bits_of_64(text, [](byte_block b) { return bits_of(equal_to(b, '\n') | equal_to(b, '\r')); });
  }
  // Every other case, one buffer at a time.
  bool fill();
  bool take(size_t max, bool keep_newline, std::string_view* out, bool* newline);

  // The blocks for_each_line_with_pair searches at once.
  static constexpr size_t pair_run = 16;

  const block_search& search_;
  sequential_file& file_;
  std::vector<char> own_buffer_;
  std::vector<char>& buf_;
  size_t pos_ = 0;
  size_t end_ = 0;
  // for_each_whole_line's block: where it starts in the buffer, and the
  // bits of its line ends (no_block: none, the buffer read anew).
  static constexpr size_t no_block = SIZE_MAX / 2;
  size_t block_ = no_block;
  uint64_t ends_ = 0;
  bool done_ = false;
  // Where a Ctrl-Z ended the text, the bytes of the buffer from it on.
  bool ctrl_z_ = false;
  size_t raw_end_ = 0;
  std::string carry_;
  io_status status_;
};

class dos_text_writer {
 public:
  explicit dos_text_writer(writable_file& file) : dos_text_writer(file, own_buffer_) {}
  // Writes through `buffer`, which the caller keeps from text to text.
  dos_text_writer(writable_file& file, std::string& buffer);

  // Writes text, each newline as CR LF. Errors are kept, not thrown.
  void write(std::string_view text);
  // Writes a line and its CR LF.
  void write_line(std::string_view line);
  // Writes bytes as they are.
  void write_bytes(std::string_view bytes);
  // Lines written in place, with no copy of their own, by a loop that holds
  // the writer's place meanwhile (in a local: no line stores and loads it):
  // the caller writes at most `line_room` bytes of a line's text (the most
  // any of its lines takes, given once) at line_space(), then end_line(end
  // of its text) writes its CR LF. Its other writes go to the writer in
  // turn; give_back() hands the place back, the loop's last call (not a
  // destructor's: the clean-up a destructor needs on a loop's exceptional
  // paths made the listing loop too long for the compiler to inline the
  // rest of it).
  class in_place {
   public:
    // The buffer always has the room of a line and its CR LF past
    // drain_size (grown here once for a room above line_room_made), and the
    // text in it is handed over whenever it reaches drain_size: so a line
    // needs no test of the room left, only end_line's one test.
    in_place(dos_text_writer& writer, size_t line_room);
    in_place(const in_place&) = delete;
    in_place& operator=(const in_place&) = delete;

    [[gnu::always_inline]] char* line_space() const { return at_; }
    // False when the text handed over here could not be written: only
    // then can the writer's status have changed.
    [[gnu::always_inline]] bool end_line(char* end) {
      *end++ = '\r';
      *end++ = '\n';
      at_ = end;
      return at_ < drain_at_ || drain();
    }
    // The writer's own writes, the place given back and taken again (out of
    // line: they are rare, and the loops that write in place are long).
    void write(std::string_view text);
    void write_line(std::string_view line);
    const io_status& status() const { return writer_.status(); }
    // Gives the place back to the writer: the loop's last call.
    void give_back() { writer_.used_ = static_cast<size_t>(at_ - base_); }

   private:
    // Hands the text over: false when a write failed.
    bool drain();
    void take_back() { at_ = base_ + writer_.used_; }

    dos_text_writer& writer_;
    char* const base_;  // the buffer is sized once: its place stays
    char* const drain_at_;
    char* at_;
  };

  // How finish leaves the text: handed to the system, durable, or on its
  // way to disk (env::sync_file makes it durable later).
  enum class ending { handed_over, durable, writeback_started };
  // Hands the rest to the file, ends it as asked, and closes it. The first
  // error of the whole write.
  io_status finish(ending how);

  const io_status& status() const { return status_; }

 private:
  // The text is handed to the file when this much of it is buffered.
  static constexpr size_t drain_size = size_t{1} << 16;
  // The room for a line past drain_size that a buffer is made with.
  static constexpr size_t line_room_made = 1024;
  void drain();
  // Copies bytes into the buffer, handing it over as it fills.
  void put(std::string_view bytes);

  writable_file& file_;
  std::string own_buffer_;
  // Sized once, with room for a line after drain_size bytes: buf_.size()
  // is its capacity, used_ the bytes of text in it, below drain_size
  // between writes.
  std::string& buf_;
  size_t used_ = 0;
  io_status status_;
};

// A text file written anew in one step: the text goes to a new file of a
// unique name beside it, which takes the old file's place only when the whole
// text is on disk. Until then, and after any failure, the old file is whole;
// a new file that was not committed is removed. A link at the name is
// replaced, never followed.
class text_file_replacement {
 public:
  // The new file takes the permission bits, and when run as root the owner
  // and group, of `attributes_of` (by default the file it replaces) when
  // that exists.
  text_file_replacement(env& e, std::string host_path, std::string attributes_of = {});
  // The same, written through `buffer`, which the caller keeps from file to
  // file.
  text_file_replacement(env& e, std::string host_path, std::string attributes_of,
                        std::string& buffer);
  // The new file takes the attributes `like` (as create_unique gives them).
  text_file_replacement(env& e, std::string host_path, const file_attributes& like);
  // The same, written through `buffer`, which the caller keeps from file to
  // file.
  text_file_replacement(env& e, std::string host_path, const file_attributes& like,
                        std::string& buffer);
  ~text_file_replacement();
  text_file_replacement(const text_file_replacement&) = delete;
  text_file_replacement& operator=(const text_file_replacement&) = delete;

  // Creates the new file.
  io_status open();
  // The writer of the new text; valid after a successful open.
  dos_text_writer& writer() { return *writer_; }
  // Flushes the text to disk and renames it over the old name. The first
  // error of the whole write.
  io_status commit();
  // commit in two halves, for several files flushed side by side: hands the
  // whole text to the system, its flush begun as keep's when
  // `start_flush` (the caller makes it durable, env::sync_file), then
  // renames it over the old name, flushing the directory unless a later
  // rename into it is to.
  io_status hand_over(bool start_flush);
  io_status put_in_place(bool flush_directory);
  // Starts writing the text to disk and keeps the new file under its own
  // name, for the caller to make durable (env::sync_file) and put in place.
  // The first error of the whole write.
  io_status keep();
  const std::string& new_path() const { return temp_path_; }

 private:
  env& environment_;
  std::string host_path_;
  std::string attributes_of_;
  std::optional<file_attributes> like_;
  std::string temp_path_;
  std::string* buffer_ = nullptr;
  std::unique_ptr<writable_file> file_;
  std::optional<dos_text_writer> writer_;
  bool committed_ = false;
};

// A text file to write anew whole: its host path and its text.
struct whole_text {
  const std::string& host_path;
  std::string_view text;
};

// Writes text files anew, each in one step as text_file_replacement does,
// and in order. A name that is a link stays one: the file it ends in is
// replaced (see follow_links). Every new file is written first, and its
// flush begun as it is closed, but the last one's, which is made while the
// others go on (env::sync_files); then each is renamed over its old name. A
// directory is flushed once, by the last rename into it, which makes those
// before it durable too. The status of each file in `results`.
void replace_text_files(env& e, std::span<const whole_text> files, std::vector<io_status>* results);

// Writes a whole text file anew in one step as a file of this user alone
// (env::private_file): whatever is at the name, a link included, is replaced.
io_status replace_private_file(env& e, const std::string& host_path, std::string_view text);

}  // namespace tallier

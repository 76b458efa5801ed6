// The line loop of a listing's rewrite: which lines the rewrite's action
// (counting or stripping) is given, and which go through as they are.
#pragma once

#include <string_view>

#include "listing/line_rewriter.h"
#include "platform/dos_text.h"

namespace tallier {

// Every line of `reader` in order. A line that is only its line end (or one
// last character) and a line longer than max_entry_line go to `writer`, when
// there is one, as they are; every other line goes to `action(line)`, which
// writes it there as it is to be and returns false when a write failed (so
// that a writer's status is tested only where a write may have failed).
// Stops early when a write fails: that text will not be used. The writer is
// a dos_text_writer or the in-place writing of one (dos_text_writer::in_place).
template <class Writer, class Action>
[[gnu::always_inline]] inline void for_each_listing_line(dos_text_reader& reader, Writer* writer,
                                                         Action&& action) {
  // One line; false when a write failed.
  const auto take = [&](std::string_view line, bool newline) __attribute__((always_inline)) {
    // Most lines are 2 to max_entry_line characters long, which the first
    // test tells.
    if (line.size() - 2 > max_entry_line - 2 &&
        (line.size() + (newline ? 1 : 0) == 1 || line.size() > max_entry_line)) [[unlikely]] {
      if (writer == nullptr) return true;
      if (line.size() > max_entry_line) {
        writer->write_line(line);
      } else {
        writer->write(newline ? std::string_view("\n") : line);
      }
      return writer->status().ok();
    }
    return action(line);
  };
  // The lines whole in the buffer with the reader's place in a register,
  // then one line the common case does not take, and so on.
  for (;;) {
    if (!reader.while_whole_lines([&](std::string_view line) __attribute__((always_inline)) {
          return take(line, true);
        })) {
      return;
    }
    std::string_view line;
    bool newline = false;
    if (!reader.read_line(&line, &newline) || !take(line, newline)) return;
  }
}

// Writes `line` and its line end to `writer` when there is one: false when a
// write failed.
inline bool write_line_to(dos_text_writer* writer, std::string_view line) {
  if (writer == nullptr) return true;
  writer->write_line(line);
  return writer->status().ok();
}

}  // namespace tallier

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
// writes it there as it is to be. Stops early when a write fails: that text
// will not be used.
template <class Action>
[[gnu::always_inline]] inline void for_each_listing_line(dos_text_reader& reader, dos_text_writer* writer,
                                                         Action&& action) {
  std::string_view line;
  bool newline = false;
  while (reader.read_line(&line, &newline)) {
    // Most lines are 2 to max_entry_line characters long, which the first
    // test tells.
    if (line.size() - 2 > max_entry_line - 2 &&
        (line.size() + (newline ? 1 : 0) == 1 || line.size() > max_entry_line)) [[unlikely]] {
      if (writer != nullptr) {
        if (line.size() > max_entry_line) {
          writer->write_line(line);
        } else {
          writer->write(newline ? std::string_view("\n") : line);
        }
      }
    } else {
      action(line);
    }
    if (writer != nullptr && !writer->status().ok()) return;
  }
}

}  // namespace tallier

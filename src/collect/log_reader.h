// A log read the way the board's log readers read it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/outcome.h"
#include "platform/console.h"
#include "platform/dos_text.h"
#include "platform/env.h"

namespace tallier {

class log_reader {
 public:
  // Opens the log named by a DOS path; on failure prints
  // "* Unable to open: <name>!" and what was tried on the standard error
  // stream.
  log_reader(env& e, console& con, std::string_view name);

  bool is_open() const { return reader_.has_value(); }
  // The log could not be opened, or a read failed.
  outcome result() const { return went_on_unless(reader_ && reader_->status().ok()); }

  // The next line of the log without its newline. Of a line longer than 254
  // characters only the first 254 come, the rest is passed over; a piece of
  // a single character (as a rule a bare line end) is passed over. False at
  // the end of the log; a read error is reported there.
  bool next(std::string_view* line) {
    // Inline, the common line: whole in the buffer and of a usual length.
    std::string_view whole;
    while (reader_->next_whole_line(log_piece, &whole)) {
      if (!whole.empty()) {
        *line = whole;
        return true;
      }
    }
    return next_piece(line);
  }

 private:
  // A log line is read into a buffer of 255 bytes.
  static constexpr size_t log_piece = 254;

  // Every other line, a piece at a time.
  bool next_piece(std::string_view* line);

  env& environment_;
  console& console_;
  std::string name_;
  std::string host_;
  std::unique_ptr<sequential_file> file_;
  std::optional<dos_text_reader> reader_;
};

}  // namespace tallier

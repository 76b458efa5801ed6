// A log read the way the board's log readers read it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/columns.h"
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

  // Gives visit(line) each line of the log without its newline, to the end
  // of the log or a read error. Of a line longer than 254 characters only
  // the first 254 come, the rest is passed over; a piece of a single
  // character (as a rule a bare line end) is passed over. The views of the
  // lines given last until keep() is called, which comes before the reader
  // may change their bytes (when it reads the file on, or takes a line a
  // piece at a time), so that a visitor can hold a line's texts without
  // copying them meanwhile.
  template <class visitor, class keeper>
  void for_each_line(visitor visit, keeper keep) {
    std::string_view line;
    do {
      // Inline, the common lines: whole in the buffer and of a usual length.
      reader_->for_each_whole_line(log_piece, [&visit](std::string_view whole) {
        if (!whole.empty()) visit(whole);
      });
      if (!next_piece(&line, keep)) return;
      visit(line);
    } while (true);
  }

  // Gives visit(line) those lines of the log, as for_each_line gives them,
  // that have the two characters of `marker` at `column`; keep() as there.
  template <class visitor, class keeper>
  void for_each_marked_line(size_t column, std::string_view marker, visitor visit, keeper keep) {
    std::string_view line;
    do {
      reader_->for_each_line_with_pair(log_piece, column, marker[0], marker[1], visit);
      if (!next_piece(&line, keep)) return;
      if (marker_at(line, column, marker)) visit(line);
    } while (true);
  }

  // After the last line: a read error that ended the log is reported, with
  // what was tried, on the standard error stream.
  void report_read_error();

 private:
  // A log line is read into a buffer of 255 bytes.
  static constexpr size_t log_piece = 254;

  // The next line that is not whole in the buffer, or not of a usual
  // length, a piece at a time; false at the end of the log. The block loops
  // above only read the buffer: its bytes change when a piece is read, so
  // keep() comes first.
  template <class keeper>
  bool next_piece(std::string_view* line, keeper& keep) {
    keep();
    return next_piece(line);
  }
  bool next_piece(std::string_view* line);

  env& environment_;
  console& console_;
  std::string name_;
  std::string host_;
  std::unique_ptr<sequential_file> file_;
  std::optional<dos_text_reader> reader_;
};

}  // namespace tallier

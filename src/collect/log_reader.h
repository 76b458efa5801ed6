// A log read the way the board's log readers read it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
  bool failed() const { return !reader_ || !reader_->status().ok(); }

  // The next line of the log without its newline. Of a line longer than 254
  // characters only the first 254 come, the rest is passed over; a piece of
  // a single character (as a rule a bare line end) is passed over. False at
  // the end of the log; a read error is reported there.
  bool next(std::string_view* line);

 private:
  env& e_;
  console& con_;
  std::string name_;
  std::string host_;
  std::unique_ptr<sequential_file> file_;
  std::optional<dos_text_reader> reader_;
};

}  // namespace tallier

// The console report: progress lines on standard output, errors on the
// standard error stream.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/io_status.h"

namespace tallier {

// The mark of progress lines: the byte 0xFE of the board's code page, or the
// UTF-8 square when the stream is a terminal with a UTF-8 character set.
std::string console_mark(std::FILE* stream);

class console {
 public:
  console(std::FILE* out, std::FILE* err, std::string mark);

  // Text on standard output, as given.
  void out(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A progress line: the mark, a blank, then the text.
  void progress(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Text on the standard error stream.
  void err(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // "message: <system text>\n" on the standard error stream.
  void err_system(std::string_view message, const io_status& status);

  void flush();

 private:
  std::FILE* out_;
  std::FILE* err_;
  std::string mark_;
};

}  // namespace tallier

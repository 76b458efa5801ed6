// The console report: progress lines on standard output, errors on the
// standard error stream.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/io_status.h"

namespace tallier {

// The mark of progress lines: the UTF-8 square when the locale's character
// set is UTF-8, wherever the report goes (a report appended to a file then
// stays text for grep); the byte 0xFE of the board's code page otherwise.
std::string console_mark();

class console {
 public:
  console(std::FILE* out, std::FILE* err, std::string mark);
  // A console that keeps what it is given, for pass_on to tell another
  // later; its progress lines take the mark of `like`.
  static console keeping(const console& like);
  // Tells `to` what this console kept, in the order it came, each text on
  // its stream; keeps nothing more of it.
  void pass_on(console& to);

  // Text on standard output, as given.
  void out(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A progress line: the mark, a blank, then the text.
  void progress(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Text on the standard error stream.
  void err(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // "message: <system text>\n" on the standard error stream.
  void err_system(std::string_view message, const io_status& status);

  void flush();

  // From now on standard output gets nothing: the progress lines and the
  // rest of the report are dropped, and a warning line ("* ") that would go
  // there goes to the standard error stream instead.
  void keep_quiet() { quiet_ = true; }

 private:
  void put(bool to_err, const char* format, va_list args);
  void put_text(bool to_err, std::string_view text);

  std::FILE* out_;
  std::FILE* err_;
  std::string mark_;
  bool quiet_ = false;
  // What a keeping console holds: each text, and whether it is an error.
  bool keeps_ = false;
  std::vector<std::pair<bool, std::string>> kept_;
};

}  // namespace tallier

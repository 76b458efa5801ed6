#include "platform/console.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdarg>
#include <cstring>

namespace tallier {

std::string console_mark(std::FILE* stream) {
  if (::isatty(::fileno(stream)) == 1) {
    // Only the character set of the locale is asked for; dates and numbers
    // keep the C locale.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    std::setlocale(LC_CTYPE, "C");
    if (utf8) return "\u25A0";
  }
  return "\xFE";
}

console::console(std::FILE* out, std::FILE* err, std::string mark)
    : out_(out), err_(err), mark_(std::move(mark)) {}

void console::out(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(out_, format, args);
  va_end(args);
}

void console::progress(const char* format, ...) {
  std::fputs(mark_.c_str(), out_);
  std::fputc(' ', out_);
  va_list args;
  va_start(args, format);
  std::vfprintf(out_, format, args);
  va_end(args);
}

void console::err(const char* format, ...) {
  // Keep the two streams in order on a shared terminal.
  std::fflush(out_);
  va_list args;
  va_start(args, format);
  std::vfprintf(err_, format, args);
  va_end(args);
  std::fflush(err_);
}

void console::err_system(std::string_view message, const io_status& status) {
  err("%.*s: %s\n", static_cast<int>(message.size()), message.data(), status.text().c_str());
}

void console::flush() {
  std::fflush(out_);
  std::fflush(err_);
}

}  // namespace tallier

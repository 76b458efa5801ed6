/*
 * Formats printf-style text in put and hands it to put_text, which alone decides where it goes:
 * into kept_ on a keeping console, through a filter for warning lines on a quiet one, otherwise to
 * the stream. pass_on replays the kept texts through the other console's put_text, so that
 * console's own settings apply to them.
 */
#include "platform/console.h"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdarg>
#include <cstring>

namespace tallier {

std::string console_mark() {
  // Only the character set of the locale is asked for; dates and numbers
  // keep the C locale.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  // Compared before the locale is set back, as a later setlocale may overwrite the string.
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return utf8 ? "\u25A0" : "\xFE";
}

console::console(std::FILE* out, std::FILE* err, std::string mark)
    : out_(out), err_(err), mark_(std::move(mark)) {}

console console::keeping(const console& like) {
  console kept(nullptr, nullptr, like.mark_);
  kept.keeps_ = true;
  return kept;
}

void console::put(bool to_err, const char* format, va_list args) {
  va_list again;
  // The measuring pass uses up its va_list, so it gets a copy and args stays fresh for the second
  // pass.
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, again);
  va_end(again);
  if (size <= 0) return;
  // One byte more for the terminating null: "abc" measures 3, is written into 4, and pop_back
  // leaves 3.
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.pop_back();
  put_text(to_err, text);
}

void console::out(const char* format, ...) {
  va_list args;
  va_start(args, format);
  put(false, format, args);
  va_end(args);
}

void console::progress(const char* format, ...) {
  if (quiet_) return;
  out("%s ", mark_.c_str());
  va_list args;
  va_start(args, format);
  put(false, format, args);
  va_end(args);
}

void console::err(const char* format, ...) {
  va_list args;
  va_start(args, format);
  put(true, format, args);
  va_end(args);
}

void console::pass_on(console& to) {
  for (const auto& [to_err, text] : kept_) to.put_text(to_err, text);
  kept_.clear();
}

void console::put_text(bool to_err, std::string_view text) {
  if (keeps_) {
    if (kept_.empty() || kept_.back().first != to_err) kept_.emplace_back(to_err, std::string());
    kept_.back().second += text;
    return;
  }
  if (quiet_ && !to_err) {
    // Only the warning lines of the text are kept, on the error stream.
    for (size_t start = 0; start < text.size();) {
      // A last line without a line feed ends at the text's end: "ab\ncd" gives ends 3 and 5.
      const size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
      const std::string_view line = text.substr(start, end - start);
      if (line.starts_with("* ")) put_text(true, line);
      start = end;
    }
    return;
  }
  // An error keeps the two streams in order on a shared terminal.
  if (to_err) std::fflush(out_);
  std::fwrite(text.data(), 1, text.size(), to_err ? err_ : out_);
  if (to_err) std::fflush(err_);
}

void console::err_system(std::string_view message, const io_status& status) {
  err("%.*s: %s\n", static_cast<int>(message.size()), message.data(), status.text().c_str());
}

void console::flush() {
  // The streams of a keeping console are null, and fflush(nullptr) would flush every open output
  // stream.
  if (keeps_) return;
  std::fflush(out_);
  std::fflush(err_);
}

}  // namespace tallier

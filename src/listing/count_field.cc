#include "listing/count_field.h"

#include <charconv>

namespace tallier {

count_field::count_field(const settings& cfg)
    : open_bracket_(cfg.open_bracket),
      close_bracket_(cfg.close_bracket),
      width_(cfg.count_form.digits),
      fill_(cfg.count_form.zero_fill ? '0' : ' ') {}

void count_field::append(std::string& out, count_t count) const {
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, count).ptr;
  const size_t n = static_cast<size_t>(end - digits);
  const size_t fill = width_ > n ? width_ - n : 0;
  // The field is put together in place at the end of `out`, in one growth.
  const size_t at = out.size();
  out.resize(at + open_bracket_.size() + fill + n + close_bracket_.size());
  char* p = out.data() + at;
  for (char c : open_bracket_) *p++ = c;
  for (size_t i = 0; i < fill; ++i) *p++ = fill_;
  for (const char* d = digits; d != end; ++d) *p++ = *d;
  for (char c : close_bracket_) *p++ = c;
}

}  // namespace tallier

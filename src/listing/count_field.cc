#include "listing/count_field.h"

#include <charconv>

namespace tallier {
namespace {

constexpr unsigned max_width = 99;

}  // namespace

count_field::count_field(const settings& cfg)
    : open_bracket_(cfg.open_bracket), close_bracket_(cfg.close_bracket) {
  std::string_view f = cfg.dlformat;
  if (f.size() < 2 || f.front() != '%' || f.back() != 'd') return;
  f = f.substr(1, f.size() - 2);
  bool zeros = !f.empty() && f.front() == '0';
  if (zeros) f.remove_prefix(1);
  unsigned width = 0;
  for (char c : f) {
    if (c < '0' || c > '9' || width > max_width) return;
    width = width * 10 + static_cast<unsigned>(c - '0');
  }
  width_ = width;
  fill_ = zeros ? '0' : ' ';
}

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

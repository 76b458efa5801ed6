#include "listing/count_field.h"

#include <charconv>

namespace tallier {
namespace {

constexpr unsigned max_width = 99;

}  // namespace

count_field::count_field(const configstruct& cfg)
    : openbracket_(cfg.openbracket), closebracket_(cfg.closebracket) {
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
  out.append(openbracket_);
  if (width_ > n) out.append(width_ - n, fill_);
  out.append(digits, n);
  out.append(closebracket_);
}

}  // namespace tallier

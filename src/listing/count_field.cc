#include "listing/count_field.h"

#include <algorithm>
#include <limits>

namespace tallier {
namespace {

// The decimal places of the highest count.
constexpr size_t max_count_digits = std::numeric_limits<count_t>::digits10 + 1;

}  // namespace

count_field::count_field(const settings& cfg)
    : open_bracket_(cfg.open_bracket),
      close_bracket_(cfg.close_bracket),
      width_(cfg.count_form.digits),
      fill_(cfg.count_form.zero_fill ? '0' : ' '),
      longest_(open_bracket_.size() + std::max(width_, max_count_digits) + close_bracket_.size()) {}

char* count_field::write(char* p, count_t count) const {
  // The places first, then the digits from the last: no text in between.
  size_t n = 1;
  for (count_t rest = count; rest >= 10; rest /= 10) ++n;
  for (char c : open_bracket_) *p++ = c;
  for (size_t i = n; i < width_; ++i) *p++ = fill_;
  p += n;
  char* digit = p;
  do {
    *--digit = static_cast<char>('0' + count % 10);
    count /= 10;
  } while (count != 0);
  for (char c : close_bracket_) *p++ = c;
  return p;
}

}  // namespace tallier

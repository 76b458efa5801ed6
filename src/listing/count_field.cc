#include "listing/count_field.h"

#include <algorithm>
#include <limits>

namespace tallier {
namespace {

// The decimal places of the highest count.
constexpr size_t max_count_digits = std::numeric_limits<count_t>::digits10 + 1;
// The counts whose fields are made once.
constexpr count_t small_counts = 1000;

}  // namespace

count_field::count_field(const settings& cfg)
    : open_bracket_(cfg.open_bracket),
      close_bracket_(cfg.close_bracket),
      width_(cfg.count_form.digits),
      fill_(cfg.count_form.zero_fill ? '0' : ' '),
      longest_(open_bracket_.size() + std::max(width_, max_count_digits) + close_bracket_.size()) {
  // A field is copied as eight bytes: the room of every field holds them.
  const size_t small_longest = open_bracket_.size() + std::max<size_t>(width_, 3) + close_bracket_.size();
  if (small_longest > sizeof(uint64_t) || longest_ < sizeof(uint64_t)) return;
  small_fields_.resize(small_counts);
  for (count_t count = 0; count < small_counts; ++count) {
    char text[32] = {};
    small_fields_[count].size = static_cast<uint64_t>(write_digits(text, count) - text);
    std::memcpy(&small_fields_[count].bytes, text, sizeof(uint64_t));
  }
  small_limit_ = small_counts;
}

char* count_field::write_digits(char* p, count_t count) const {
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

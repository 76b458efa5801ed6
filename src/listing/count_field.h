// The bracketed count that a listing line carries before its description.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/count.h"
#include "core/settings.h"

namespace tallier {

class count_field {
 public:
  // Takes the brackets and the count format of the run.
  explicit count_field(const settings& cfg);

  // Writes at `p`, which has room for longest(), the opening bracket, the
  // count in decimal (at least `width` places, filled with zeros or blanks)
  // and the closing bracket; returns the end of the field. Bytes of the
  // room after the field may be written too.
  char* write(char* p, count_t count) const {
    // Most counts are small: their fields are made once, eight bytes each.
    if (count < small_limit_) {
      const small_field& field = small_fields_[count];
      std::memcpy(p, &field.bytes, sizeof field.bytes);
      return p + field.size;
    }
    return write_digits(p, count);
  }
  // The length of the field of the highest count.
  size_t longest() const { return longest_; }

 private:
  char* write_digits(char* p, count_t count) const;

  std::string open_bracket_;
  std::string close_bracket_;
  size_t width_;
  char fill_;
  size_t longest_;
  // The fields of the counts below small_limit_ (0 unless each fits in
  // eight bytes): the bytes and the length of each, side by side.
  struct small_field {
    uint64_t bytes;
    uint64_t size;
  };
  std::vector<small_field> small_fields_;
  count_t small_limit_ = 0;
};

}  // namespace tallier

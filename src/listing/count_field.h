// The bracketed count that a listing line carries before its description.
#pragma once

#include <string>

#include "core/count.h"
#include "core/settings.h"

namespace tallier {

class count_field {
 public:
  // Takes the brackets and the count format of the run.
  explicit count_field(const settings& cfg);

  // Writes at `p`, which has room for longest(), the opening bracket, the
  // count in decimal (at least `width` places, filled with zeros or blanks)
  // and the closing bracket; returns the end of the field.
  char* write(char* p, count_t count) const;
  // The length of the field of the highest count.
  size_t longest() const { return longest_; }

 private:
  std::string open_bracket_;
  std::string close_bracket_;
  size_t width_;
  char fill_;
  size_t longest_;
};

}  // namespace tallier

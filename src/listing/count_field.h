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

  // Appends the opening bracket, the count in decimal (at least `width`
  // places, filled with zeros or blanks) and the closing bracket.
  void append(std::string& out, count_t count) const;

 private:
  std::string open_bracket_;
  std::string close_bracket_;
  size_t width_;
  char fill_;
};

}  // namespace tallier

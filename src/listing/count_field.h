// The bracketed count that a listing line carries before its description.
#pragma once

#include <string>

#include "core/count.h"
#include "core/settings.h"

namespace tallier {

class count_field {
 public:
  // Takes the brackets and the number format of the run. The format is one
  // of "%d", "%0d", "%Nd" and "%0Nd"; anything else writes plain decimal.
  explicit count_field(const settings& cfg);

  // Appends the opening bracket, the count in decimal (at least `width`
  // places, filled with zeros or blanks) and the closing bracket.
  void append(std::string& out, count_t count) const;

 private:
  std::string open_bracket_;
  std::string close_bracket_;
  unsigned width_ = 0;
  char fill_ = ' ';
};

}  // namespace tallier

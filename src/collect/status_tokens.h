// The status file read by tokens separated by white space, the way a
// formatted scan reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_text.h"

namespace tallier {

class status_tokens {
 public:
  explicit status_tokens(dos_text_reader& reader) : reader_(reader) {}

  // The next run of characters up to white space, or false at the end of the
  // text (`out` is then left as it was). Only the first `keep` characters and
  // one more are stored, enough to tell a longer name.
  bool name(std::string& out, size_t keep);

  // Reads up to three numbers into the fields in order. The first token that
  // is missing or no number stops the group and stays unread (but for a sign
  // in front of it), leaving its field and those after it unchanged. A number
  // beyond the range of a field reads as the nearest value it can hold.
  void numbers(int16_t& first, int16_t& second, int16_t& third);

 private:
  // The next character, or -1 at the end of the text.
  int peek();
  void skip_space();
  bool number(int16_t& field);

  dos_text_reader& reader_;
  std::string_view piece_;
  size_t pos_ = 0;
  bool ended_ = false;
  std::string digits_;
};

}  // namespace tallier

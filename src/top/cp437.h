// The board's texts are in code page 437, the DOS character set; a web page
// wants Unicode.
#pragma once

#include <string_view>

namespace tallier {

// The UTF-8 text of the character that `byte` stands for in code page 437.
// The bytes 0x00 to 0x7F are ASCII, control characters included (what a
// page does with those is the escaping's concern); 0x80 to 0xFF are the
// letters, symbols and box drawing of the code page.
std::string_view cp437_utf8(unsigned char byte);

}  // namespace tallier

/*
 * Converts byte by byte and appends, so callers can set texts between pieces of markup.
 */
#include "top/html_text.h"

#include "top/cp437.h"

namespace tallier {

void append_html_text(std::string& out, std::string_view cp437_text) {
  for (const char ch : cp437_text) {
    // As a signed char, a byte from 0x80 up would be negative and become a blank below.
    const auto byte = static_cast<unsigned char>(ch);
    switch (byte) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += ' ';
        } else if (byte < 0x80) {
          out += ch;
        } else {
          out += cp437_utf8(byte);
        }
    }
  }
}

}  // namespace tallier

// Texts of the board on a web page: a description comes from an uploader,
// and whatever it holds must show as text, never as markup.
#pragma once

#include <string>
#include <string_view>

namespace tallier {

// Appends the code page 437 text as UTF-8 that is safe in an element's
// content and in a quoted attribute value: "&", "<", ">", '"' and "'" as
// character references, and every control character (0x00 to 0x1F and
// 0x7F, which a page may not hold) as a blank, as the other top lists show
// them.
void append_html_text(std::string& out, std::string_view cp437_text);

}  // namespace tallier

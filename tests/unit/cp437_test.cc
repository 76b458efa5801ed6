// Code page 437 to UTF-8, and the escaping of the board's texts for a web page.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "top/cp437.h"
#include "top/html_text.h"

namespace tallier {
namespace {

// The characters of the bytes 0x80 to 0xFF as the code page chart shows
// them, sixteen a row (0xFF is the no-break space).
constexpr std::string_view chart_rows[] = {
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", "áíóúñÑªº¿⌐¬½¼¡«»", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", "αßΓπΣσµτΦΘΩδ∞φε∩", "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

// The UTF-8 characters of a text, one by one.
std::vector<std::string> characters(std::string_view utf8) {
  std::vector<std::string> out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.emplace_back(utf8.substr(i, n));
    i += n;
  }
  return out;
}

TEST(cp437, every_byte) {
  for (unsigned b = 0; b < 0x80; ++b) {
    EXPECT_EQ(cp437_utf8(static_cast<unsigned char>(b)), std::string(1, static_cast<char>(b))) << b;
  }
  for (size_t row = 0; row < 8; ++row) {
    const std::vector<std::string> chars = characters(chart_rows[row]);
    ASSERT_EQ(chars.size(), 16u) << row;
    for (size_t col = 0; col < 16; ++col) {
      const unsigned b = 0x80 + row * 16 + col;
      EXPECT_EQ(cp437_utf8(static_cast<unsigned char>(b)), chars[col]) << std::hex << b;
    }
  }
}

TEST(html_text, markup_and_control_characters_show_as_text) {
  const struct {
    std::string cp437;
    std::string html;
  } cases[] = {
      {"A handy tool", "A handy tool"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"Tom & Jerry's \"best\"", "Tom &amp; Jerry&#39;s &quot;best&quot;"},
      {"&amp; stays &amp;", "&amp;amp; stays &amp;amp;"},
      {"tab\there, bell\a, escape\x1b[31m, delete\x7F", "tab here, bell , escape [31m, delete "},
      {std::string("nul\0end", 7), "nul end"},
      {"line\r\nend", "line  end"},
      {"Caf\x82 \xC9\xCD\xBB \xFE", "Café ╔═╗ ■"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string out = "[";
    append_html_text(out, c.cp437);
    EXPECT_EQ(out, "[" + c.html) << c.cp437;
  }
}

}  // namespace
}  // namespace tallier

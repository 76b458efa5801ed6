// The count field's text for every count, the small ones made in advance
// and the others digit by digit.
#include <gtest/gtest.h>

#include <string>

#include "listing/count_field.h"

namespace tallier {
namespace {

// Compares what count_field writes with text built separately from std::to_string, over six
// combinations of brackets, width and fill.
TEST(count_field, every_count_in_every_form_reads_as_its_digits_filled_to_the_width) {
  struct form {
    std::string open;
    std::string close;
    uint8_t digits;
    bool zero_fill;
  } forms[] = {{"<", "> ", 0, false}, {"<", "> ", 5, true}, {"[", "] ", 4, false},
               {"(", ") ", 1, true},  {"", "", 0, false},    {"{", "} ", 5, false}};
  for (const form& f : forms) {
    settings cfg;
    cfg.open_bracket = f.open;
    cfg.close_bracket = f.close;
    cfg.count_form = {f.digits, f.zero_fill};
    const count_field field(cfg);
    auto expected = [&](count_t count) {
      std::string digits = std::to_string(count);
      // The width is a minimum: at five digits with zero fill 42 becomes 00042, while 123456 is
      // written whole.
      if (digits.size() < f.digits) digits.insert(0, f.digits - digits.size(), f.zero_fill ? '0' : ' ');
      return f.open + digits + f.close;
    };
    auto written = [&](count_t count) {
      // The buffer has exactly longest() characters, the most write() may fill, and the returned
      // length cuts off the unused rest.
      std::string room(field.longest(), '#');
      return std::string(room.data(), field.write(room.data(), count));
    };
    for (count_t count = 0; count <= 1100; ++count) ASSERT_EQ(written(count), expected(count)) << count;
    // Counts wider than every width tested, up to the largest 32-bit value.
    for (count_t count : {9999u, 10000u, 123456u, 4294967295u}) EXPECT_EQ(written(count), expected(count));
  }
}

}  // namespace
}  // namespace tallier

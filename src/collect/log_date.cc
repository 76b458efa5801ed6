#include "collect/log_date.h"

#include <array>
#include <cstdint>
#include <limits>

#include "core/columns.h"
#include "platform/letter_case.h"
#include "core/decimal.h"

namespace tallier {
namespace {

// Three characters upper-cased (letters a-z only) as one number.
constexpr uint32_t upper_key(std::string_view s) {
  return uint32_t{static_cast<unsigned char>(upper_char(s[0]))} << 16 |
         uint32_t{static_cast<unsigned char>(upper_char(s[1]))} << 8 |
         uint32_t{static_cast<unsigned char>(upper_char(s[2]))};
}

constexpr std::array<uint32_t, 12> month_keys = [] {
  std::array<uint32_t, 12> keys{};
  for (size_t i = 0; i < 12; ++i) keys[i] = upper_key(month_abbreviations[i]);
  return keys;
}();

// A two-character field read as a formatted scan reads it; a field holding
// no number keeps its value; true when a number was read. Two digits, as
// every log writes them, are read directly.
bool read_field(std::string_view stamp, size_t first, int16_t& field) {
  const std::string_view text = columns(stamp, first, 2);
  if (text.size() == 2 && is_digit(text[0]) && is_digit(text[1])) {
    field = static_cast<int16_t>((text[0] - '0') * 10 + (text[1] - '0'));
    return true;
  }
  int64_t value = 0;
  if (!scan_decimal(text, &value)) return false;
  field = static_cast<int16_t>(value);
  return true;
}

// D'Bridge writes the year in two digits; 00 to 69 are the years 2000 to
// 2069, so that entries of this century are counted.
constexpr int16_t dbridge_pivot = 70;

}  // namespace

std::string_view timestamp_columns(std::string_view text) { return columns(text, 2, 15); }

void parse_timestamp(std::string_view stamp, timestamp_form form, const tm_record& run_date,
                     tm_record& parsed_date, console& con) {
  parsed_date.tm_sec = 0;
  const bool yearless = form == timestamp_form::maximus || form == timestamp_form::frontdoor ||
                        form == timestamp_form::binkley;
  if (yearless) {
    parsed_date.tm_mon = static_cast<int16_t>(month_number(columns(stamp, 3, 3)));
    read_field(stamp, 0, parsed_date.tm_mday);
    read_field(stamp, 7, parsed_date.tm_hour);
    read_field(stamp, 10, parsed_date.tm_min);
    read_field(stamp, 13, parsed_date.tm_sec);
    parsed_date.tm_year = run_date.tm_year;
  } else if (form == timestamp_form::dbridge) {
    read_field(stamp, 0, parsed_date.tm_mon);
    read_field(stamp, 3, parsed_date.tm_mday);
    if (read_field(stamp, 6, parsed_date.tm_year) && parsed_date.tm_year >= 0 &&
        parsed_date.tm_year < dbridge_pivot) {
      parsed_date.tm_year = static_cast<int16_t>(parsed_date.tm_year + 100);
    }
    read_field(stamp, 9, parsed_date.tm_hour);
    read_field(stamp, 12, parsed_date.tm_min);
  } else {
    con.out("INVALID call to Get_Date\n");
  }
  // Months 1-12 of the text become 0-11. A month that was not read again
  // only goes further below 0 (where it can never convert), never wraps.
  if (parsed_date.tm_mon > std::numeric_limits<int16_t>::min()) --parsed_date.tm_mon;
  if (yearless && parsed_date.tm_mon > run_date.tm_mon) --parsed_date.tm_year;
}

int month_number(std::string_view abbreviation) {
  // Only a text of three characters can equal an abbreviation: its letters
  // upper-cased, as one number, are compared with those of each month.
  if (abbreviation.size() != 3) return 0;
  const uint32_t key = upper_key(abbreviation);
  for (int i = 0; i < 12; ++i) {
    if (key == month_keys[i]) return i + 1;
  }
  return 0;
}

}  // namespace tallier

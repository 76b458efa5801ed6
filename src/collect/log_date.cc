#include "collect/log_date.h"

#include <array>
#include <cstdint>
#include <cstring>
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

// The keys of the twelve months fall on twelve different places of 16
// under this multiplier, so that a key is compared with one month only.
constexpr uint64_t month_spread = 47852;
constexpr size_t month_place(uint32_t key) { return (key * month_spread >> 20) & 15; }

// Per place: the key of the month there and its number, 0 for none.
struct month_slot {
  uint32_t key = 0;
  int number = 0;
};
constexpr std::array<month_slot, 16> month_slots = [] {
  std::array<month_slot, 16> slots{};
  for (int i = 0; i < 12; ++i) {
    const uint32_t key = upper_key(month_abbreviations[i]);
    slots[month_place(key)] = {key, i + 1};
  }
  return slots;
}();
static_assert([] {
  int placed = 0;
  for (const month_slot& slot : month_slots) placed += slot.number != 0;
  return placed == 12;
}(), "two months on one place");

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

// The day, hour, minute and second of a yearless timestamp whose four
// numbers are all two digits, as every log writes them, read at once; false,
// having read nothing, for any other text.
bool read_two_digit_fields(std::string_view stamp, tm_record& parsed_date) {
  if (stamp.size() < 15) return false;
  const char* p = stamp.data();
  for (size_t at : {0, 1, 7, 8, 10, 11, 13, 14}) {
    if (!is_digit(p[at])) return false;
  }
  auto number_at = [p](size_t at) {
    return static_cast<int16_t>((p[at] - '0') * 10 + (p[at + 1] - '0'));
  };
  parsed_date.tm_mday = number_at(0);
  parsed_date.tm_hour = number_at(7);
  parsed_date.tm_min = number_at(10);
  parsed_date.tm_sec = number_at(13);
  return true;
}

// D'Bridge writes the year in two digits; 00 to 69 are the years 2000 to
// 2069, so that entries of this century are counted.
constexpr int16_t dbridge_pivot = 70;

}  // namespace

void parse_timestamp(std::string_view stamp, timestamp_form form, const tm_record& run_date,
                     tm_record& parsed_date, console& con) {
  parsed_date.tm_sec = 0;
  const bool yearless = form == timestamp_form::maximus || form == timestamp_form::frontdoor ||
                        form == timestamp_form::binkley;
  if (yearless) {
    parsed_date.tm_mon = static_cast<int16_t>(month_number(columns(stamp, 3, 3)));
    if (!read_two_digit_fields(stamp, parsed_date)) {
      read_field(stamp, 0, parsed_date.tm_mday);
      read_field(stamp, 7, parsed_date.tm_hour);
      read_field(stamp, 10, parsed_date.tm_min);
      read_field(stamp, 13, parsed_date.tm_sec);
    }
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

void timestamp_reader::read_anew(std::string_view stamp, timestamp_form form,
                                 const tm_record& run_date, tm_record& parsed_date, console& con) {
  parse_timestamp(stamp, form, run_date, parsed_date, con);
  // Remembered only when every number of the text was two digits, which
  // parse_timestamp reads from the text alone.
  known_ = form <= timestamp_form::binkley && stamp.size() >= 15;
  if (!known_) return;
  const char* p = stamp.data();
  known_ = is_digit(p[0]) && is_digit(p[1]) && text_words::two_digit_time(little_endian_word<uint64_t>(p + 7));
  if (!known_) return;
  date_text_ = text_words::date_text_of(p);
  run_year_ = run_date.tm_year;
  run_month_ = run_date.tm_mon;
  mday_ = parsed_date.tm_mday;
  mon_ = parsed_date.tm_mon;
  year_ = parsed_date.tm_year;
}

int month_number(std::string_view abbreviation) {
  // Only a text of three characters can equal an abbreviation: its letters
  // upper-cased, as one number, are compared with those of each month.
  if (abbreviation.size() != 3) return 0;
  const uint32_t key = upper_key(abbreviation);
  const month_slot& slot = month_slots[month_place(key)];
  return slot.key == key ? slot.number : 0;
}

}  // namespace tallier

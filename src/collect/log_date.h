// The timestamps of the log lines and their reading into a time record.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"

namespace tallier {

// The forms of the timestamps: the user log's, then the mailers' (the
// yearless ones first).
enum class timestamp_form : uint8_t { maximus, frontdoor, binkley, dbridge };

// The 15 characters at columns 2 to 16 of a log line (fewer when the line
// ends sooner): the timestamp of user-log and Binkley lines. The view is
// into the line.
std::string_view timestamp_columns(std::string_view text);

// Reads a timestamp text into `parsed_date`. The user log, Frontdoor and
// Binkley write the yearless "DD Mmm hh:mm:ss", whose year comes from
// `run_date` (a month after the current one belongs to the year before);
// D'Bridge writes "MM/DD/YY hh:mm". A numeric field whose two characters hold no number
// keeps the value it had. Any other form prints "INVALID call to Get_Date".
void parse_timestamp(std::string_view stamp, timestamp_form form, const tm_record& run_date,
                     tm_record& parsed_date, console& con);

// parse_timestamp for the timestamps of a log, one after another. Entries
// come in time order, so most share their date ("DD Mmm") with the entry
// before: a yearless timestamp whose numbers are all two digits and whose
// date text is that of the one read before takes its day, month and year
// from it, and reads only its time. The results are those of
// parse_timestamp.
class timestamp_reader {
 public:
  // Inline, a timestamp of the date read before.
  void read(std::string_view stamp, timestamp_form form, const tm_record& run_date,
            tm_record& parsed_date, console& con) {
    day_and_time t;
    if (read_of_known_date(stamp, form, run_date, t)) {
      t.store(parsed_date);
    } else {
      read_anew(stamp, form, run_date, parsed_date, con);
    }
  }
  // read() for a timestamp of the date read before: true, with the date
  // and the time read() gives; false for any other.
  bool read_of_known_date(std::string_view stamp, timestamp_form form, const tm_record& run_date,
                          day_and_time& t) const {
    const char* p = stamp.data();
    if (!known_ || form > timestamp_form::binkley || stamp.size() < 15) return false;
    if (date_text_of(p) != date_text_ || !two_digit_time(little_endian_word(p + 7)) ||
        run_date.tm_year != run_year_ || run_date.tm_mon != run_month_) {
      return false;
    }
    auto number_at = [p](size_t at) {
      return static_cast<int16_t>((p[at] - '0') * 10 + (p[at + 1] - '0'));
    };
    t = {mday_, mon_, year_, number_at(7), number_at(10), number_at(13)};
    return true;
  }

 private:
  // Whether the eight characters "hh:mm:ss" (as one little-endian number)
  // hold two digits in each of their three fields: each such byte has 3 as
  // its high half, and still has after adding 6 (a carry from a byte before
  // only ever refuses a time, which is then read as parse_timestamp reads
  // it).
  static uint64_t little_endian_word(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
  }
  // The date text, the first six characters of a timestamp of at least
  // fifteen, as one number (read as a whole word: six bytes stored apart
  // would stall the load that compares them).
  static uint64_t date_text_of(const char* p) { return little_endian_word(p) & 0xFFFFFFFFFFFFull; }
  static constexpr bool two_digit_time(uint64_t text) {
    constexpr uint64_t fields = 0xFFFF00FFFF00FFFFull;
    constexpr uint64_t high = 0xF0F0F0F0F0F0F0F0ull & fields;
    constexpr uint64_t threes = 0x3030303030303030ull & fields;
    return (text & high) == threes && ((text + 0x0606060606060606ull) & high) == threes;
  }
  // The timestamp read by parse_timestamp, and its date remembered.
  void read_anew(std::string_view stamp, timestamp_form form, const tm_record& run_date,
                 tm_record& parsed_date, console& con);

  // The date text (its first six characters as one number) of the last
  // yearless timestamp read whole, the year and month of the run it was
  // read for, and the day, month and year it gave.
  bool known_ = false;
  uint64_t date_text_ = 0;
  int16_t run_year_ = 0;
  int16_t run_month_ = 0;
  int16_t mday_ = 0;
  int16_t mon_ = 0;
  int16_t year_ = 0;
};

// 1 to 12 for a month abbreviation in any letter case, 0 for anything else.
int month_number(std::string_view abbreviation);

}  // namespace tallier

// The timestamps of the log lines and their reading into a time record.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/columns.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/little_endian.h"

namespace tallier {

// The forms of the timestamps: the user log's, then the mailers' (the
// yearless ones first).
enum class timestamp_form : uint8_t { maximus, frontdoor, binkley, dbridge };

// The 15 characters at columns 2 to 16 of a log line (fewer when the line
// ends sooner): the timestamp of user-log and Binkley lines. The view is
// into the line. Inline: it is cut for every entry.
inline std::string_view timestamp_columns(std::string_view text) { return columns(text, 2, 15); }

// Reads a timestamp text into `parsed_date`. The user log, Frontdoor and
// Binkley write the yearless "DD Mmm hh:mm:ss", whose year comes from
// `run_date` (a month after the current one belongs to the year before);
// D'Bridge writes "MM/DD/YY hh:mm". A numeric field whose two characters hold no number
// keeps the value it had. Any other form prints "INVALID call to Get_Date".
void parse_timestamp(std::string_view stamp, timestamp_form form, const tm_record& run_date,
                     tm_record& parsed_date, console& con);

// The words of a timestamp's text that the readers below test at once.
struct timestamp_text_words {
  // The date text, the first six characters of a timestamp of at least
  // fifteen, as one number (read as a whole word: six bytes stored apart
  // would stall the load that compares them).
  static uint64_t date_text_of(const char* p) { return little_endian_word<uint64_t>(p) & 0xFFFFFFFFFFFFull; }
  // Whether the eight characters "hh:mm:ss" (as one little-endian number)
  // hold two digits in each of their three fields: each such byte has 3 as
  // its high half, and still has after adding 6 (a carry from a byte before
  // only ever refuses a time, which is then read as parse_timestamp reads
  // it).
  static constexpr bool two_digit_time(uint64_t text) {
    constexpr uint64_t fields = 0xFFFF00FFFF00FFFFull;
    constexpr uint64_t high = 0xF0F0F0F0F0F0F0F0ull & fields;
    constexpr uint64_t threes = 0x3030303030303030ull & fields;
    return (text & high) == threes && ((text + 0x0606060606060606ull) & high) == threes;
  }
};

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
    uint64_t date_text;
    if (stamp.size() < 15 || !known_date(form, run_date, date_text, t) ||
        text_words::date_text_of(p) != date_text ||
        !text_words::two_digit_time(little_endian_word<uint64_t>(p + 7))) {
      return false;
    }
    auto number_at = [p](size_t at) {
      return static_cast<int16_t>((p[at] - '0') * 10 + (p[at + 1] - '0'));
    };
    t.hour = number_at(7);
    t.minute = number_at(10);
    t.second = number_at(13);
    return true;
  }
  // The date read_of_known_date knows for timestamps in the form `form`
  // read for `run_date`: true, with its date text (as one number) and the
  // day, month and year it gives (in t, whose time fields are left as they
  // were); false when it knows none.
  bool known_date(timestamp_form form, const tm_record& run_date, uint64_t& date_text,
                  day_and_time& t) const {
    if (!known_ || form > timestamp_form::binkley || run_date.tm_year != run_year_ ||
        run_date.tm_mon != run_month_) {
      return false;
    }
    date_text = date_text_;
    t.mday = mday_;
    t.mon = mon_;
    t.year = year_;
    return true;
  }

 private:
  using text_words = timestamp_text_words;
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

// A day of a log's timestamps that a reader and a converter both know
// whole: its date text, its calendar time at 00:00:00, and the record of
// its times but for their three time fields. Most entries are of the day of
// the one before them: a timestamp of that date text whose time holds two
// digits in each field, in range, is read and converted from these alone,
// where the reader and then the converter would each test what they
// remember of it. The results are those of the reader's read() and the
// converter's convert(), whose state it does not change.
class known_day {
 public:
  // Takes the day that `reader` and `converter` know now (for timestamps in
  // the form `form` read for `run_date`), when both know the same one
  // whole; knows none otherwise. Their state may change only by a learn().
  void learn(const timestamp_reader& reader, const calendar_converter& converter,
             timestamp_form form, const tm_record& run_date) {
    uint64_t text;
    day_and_time day{};
    text_ = none;
    if (!reader.known_date(form, run_date, text, day) ||
        !converter.whole_day(day, midnight_, record_)) {
      return;
    }
    text_ = text;
  }
  // Reads and converts `stamp` when it is of the day known: true, with its
  // calendar time and the record the reader and the converter give.
  [[gnu::always_inline]] bool read(std::string_view stamp, calendar_time& time,
                                   tm_words& record) const {
    using text_words = timestamp_text_words;
    const char* p = stamp.data();
    if (stamp.size() < 15 || text_words::date_text_of(p) != text_) return false;
    const uint64_t time_text = little_endian_word<uint64_t>(p + 7);
    if (!text_words::two_digit_time(time_text)) return false;
    // The digits' values, and each field's number at its first place: the
    // hour at byte 0, the minute at 3, the second at 6 (no byte passes 99).
    const uint64_t digits = time_text & 0x0F0F000F0F000F0Full;
    const uint64_t fields = (digits * 10 + (digits >> 8)) & 0x00FF0000FF0000FFull;
    // A field past its bound (23, 59, 59) has its high bit set once 128 less
    // the bound's successor is added.
    if (((fields + 0x0044000044000068ull) & 0x0080000080000080ull) != 0) return false;
    const auto hour = static_cast<int16_t>(fields & 0xFF);
    const auto minute = static_cast<int16_t>((fields >> 24) & 0xFF);
    const auto second = static_cast<int16_t>(fields >> 48);
    time = midnight_ + int32_t{hour} * 3600 + int32_t{minute} * 60 + second;
    record.low = tm_words::at_place(second, 0) | tm_words::at_place(minute, 1) |
                 tm_words::at_place(hour, 2) | record_.low;
    record.high = record_.high;
    record.isdst = record_.isdst;
    return true;
  }

 private:
  // No date text of six characters (48 bits) is this.
  static constexpr uint64_t none = ~uint64_t{0};
  uint64_t text_ = none;
  calendar_time midnight_ = 0;
  tm_words record_{};  // its tm_mday in the low word, the time fields 0
};

// 1 to 12 for a month abbreviation in any letter case, 0 for anything else.
int month_number(std::string_view abbreviation);

}  // namespace tallier

// Log timestamps: cutting, parsing and the year of yearless dates.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console_capture.h"
#include "collect/log_date.h"
#include "offset_changes.h"
#include "platform/letter_case.h"
#include "time_zone.h"

namespace tallier {
namespace {

tm_record system_in(int year, int month0) {
  tm_record r;
  r.tm_year = static_cast<int16_t>(year - 1900);
  r.tm_mon = static_cast<int16_t>(month0);
  return r;
}

// The fields a timestamp sets, in the order sec, min, hour, mday, mon, year.
struct fields {
  int sec, min, hour, mday, mon, year;
  bool operator==(const fields&) const = default;
};

fields of(const tm_record& r) {
  return {r.tm_sec, r.tm_min, r.tm_hour, r.tm_mday, r.tm_mon, r.tm_year};
}

tm_record record_of(const fields& f) {
  tm_record r;
  r.tm_sec = static_cast<int16_t>(f.sec);
  r.tm_min = static_cast<int16_t>(f.min);
  r.tm_hour = static_cast<int16_t>(f.hour);
  r.tm_mday = static_cast<int16_t>(f.mday);
  r.tm_mon = static_cast<int16_t>(f.mon);
  r.tm_year = static_cast<int16_t>(f.year);
  return r;
}

void PrintTo(const fields& f, std::ostream* os) {
  *os << f.sec << " " << f.min << " " << f.hour << " " << f.mday << " " << f.mon << " " << f.year;
}

TEST(parse_timestamp, reads_each_text_form) {
  // The previous timestamp, whose fields show through where nothing is read.
  const tm_record previous = record_of({1, 2, 3, 4, 5, 6});
  const tm_record january_1994 = system_in(1994, 0);
  const tm_record december_2026 = system_in(2026, 11);
  const tm_record october_2026 = system_in(2026, 9);
  struct row {
    const char* why;
    std::string text;
    int datetype;
    const tm_record& system;
    fields want;
  } rows[] = {
      {"current month", "05 Jan 10:00:00", 0, january_1994, {0, 0, 10, 5, 0, 94}},
      {"later month is last year", "31 Dec 23:59:59", 0, january_1994, {59, 59, 23, 31, 11, 93}},
      {"in December every month is this year", "05 Jan 10:00:00", 2, december_2026,
       {0, 0, 10, 5, 0, 126}},
      {"December in December", "30 Dec 23:00:00", 1, december_2026, {0, 0, 23, 30, 11, 126}},
      {"current month after today keeps the year", "31 Oct 09:41:07", 0, october_2026,
       {7, 41, 9, 31, 9, 126}},
      {"month in any case", "05 oct 09:41:07", 0, october_2026, {7, 41, 9, 5, 9, 126}},
      {"upper-case month", "05 OCT 09:41:07", 0, october_2026, {7, 41, 9, 5, 9, 126}},
      {"misspelt month", "05 Okt 09:41:07", 0, october_2026, {7, 41, 9, 5, -1, 126}},
      {"blank and digit, digit and colon", " 5 Oct 9: 4: 7:", 0, october_2026,
       {7, 4, 9, 5, 9, 126}},
      {"blank day keeps the day before", "   Oct 09:41:07", 0, october_2026, {7, 41, 9, 4, 9, 126}},
      {"garbage keeps every field, second 0", "xx Oct ab:cd:ef", 0, october_2026,
       {0, 2, 3, 4, 9, 126}},
      {"signed fields", "-5 Oct +9:-1:07", 0, october_2026, {7, -1, 9, -5, 9, 126}},
      {"cut inside the minute", "05 Oct 09:4", 0, october_2026, {0, 4, 9, 5, 9, 126}},
      {"cut inside the month", "05 Oc", 0, october_2026, {0, 2, 3, 5, -1, 126}},
      {"empty text", "", 0, october_2026, {0, 2, 3, 4, -1, 126}},
      {"NUL in the month", std::string("05 O\0t 09:41:07", 15), 0, october_2026,
       {7, 41, 9, 5, -1, 126}},
      {"D'Bridge", "12/30/93 10:00", 3, january_1994, {0, 0, 10, 30, 11, 93}},
      {"D'Bridge keeps the year of its text", "10/05/93 09:41", 3, january_1994,
       {0, 41, 9, 5, 9, 93}},
      // Two-digit years 00 to 69 are of this century, 70 to 99 of the last.
      {"D'Bridge year 05", "01/02/05 03:04", 3, december_2026, {0, 4, 3, 2, 0, 105}},
      {"D'Bridge year 26", "12/21/26 23:59", 3, december_2026, {0, 59, 23, 21, 11, 126}},
      {"D'Bridge year 69", "12/21/69 23:59", 3, december_2026, {0, 59, 23, 21, 11, 169}},
      {"D'Bridge year 70", "12/21/70 23:59", 3, december_2026, {0, 59, 23, 21, 11, 70}},
      {"D'Bridge garbage month lowers the one before", "xx/30/93 10:00", 3, january_1994,
       {0, 0, 10, 30, 4, 93}},
      {"D'Bridge cut short", "10/05", 3, january_1994, {0, 2, 3, 5, 9, 6}},
  };
  console_capture out;
  for (const row& r : rows) {
    tm_record parsed_date = previous;
    parse_timestamp(r.text, static_cast<timestamp_form>(r.datetype), r.system, parsed_date, out.con());
    EXPECT_EQ(of(parsed_date), r.want) << r.why;
  }
  EXPECT_EQ(out.out(), "");
}

TEST(parse_timestamp, other_types_only_clear_the_second_and_lower_the_month) {
  console_capture out;
  tm_record parsed_date = record_of({9, 0, 0, 4, 5, 90});
  parse_timestamp("05 Oct 09:41:07", static_cast<timestamp_form>(4), system_in(1994, 0), parsed_date, out.con());
  EXPECT_EQ(of(parsed_date), (fields{0, 0, 0, 4, 4, 90}));
  EXPECT_EQ(out.out(), "INVALID call to Get_Date\n");
}

TEST(parse_timestamp, unread_months_never_wrap_into_a_valid_one) {
  console_capture out;
  tm_record parsed_date;
  parsed_date.tm_mon = -32767;
  for (int i = 0; i < 3; ++i) parse_timestamp("xx/01/93 00:00", timestamp_form::dbridge, system_in(1994, 0), parsed_date, out.con());
  EXPECT_EQ(parsed_date.tm_mon, -32768);
  EXPECT_EQ(make_calendar_time(parsed_date), no_time);
}

// A run of timestamps read one after another gives what parse_timestamp
// gives each of them from the record the one before left, converted as the
// log passes convert it: the same date again, another date, a time field
// that holds no number (which keeps its value), a date whose day holds none
// (also with an hour that carries into the next day), other separators, a
// short text, another form, and the same date text read for another run.
TEST(timestamp_reader, reads_a_run_of_timestamps_as_parse_timestamp_does) {
  struct row {
    const char* text;
    timestamp_form form;
    int run_year, run_month0;
  } rows[] = {
      {"05 Oct 09:41:07", timestamp_form::maximus, 1994, 0},
      {"05 Oct 09:41:08", timestamp_form::maximus, 1994, 0},
      {"05 Oct 23:59:59", timestamp_form::binkley, 1994, 0},
      {"05 oct 00:00:01", timestamp_form::maximus, 1994, 0},
      {"05 Oct 09:4x:07", timestamp_form::maximus, 1994, 0},
      {"05 Oct 10:00:00", timestamp_form::frontdoor, 1994, 0},
      {"06 Oct 10:00:00", timestamp_form::maximus, 1994, 0},
      {"x6 Oct 10:00:01", timestamp_form::maximus, 1994, 0},
      {"x6 Oct 10:00:02", timestamp_form::maximus, 1994, 0},
      {"x6 Oct 25:00:00", timestamp_form::maximus, 1994, 0},
      {"x6 Oct 25:00:00", timestamp_form::maximus, 1994, 0},
      {"06 Oct 10:00", timestamp_form::maximus, 1994, 0},
      {"06 Oct 10:00:03", timestamp_form::maximus, 1994, 0},
      {"10/07/93 11:12", timestamp_form::dbridge, 1994, 0},
      {"06 Oct 10:00:04", timestamp_form::maximus, 1994, 0},
      {"06 Oct 10.00.09", timestamp_form::maximus, 1994, 0},
      {"06 Oct 10\xFF" "09\xFF" "19", timestamp_form::maximus, 1994, 0},
      {"06 Oct 11:59:0\xFF", timestamp_form::maximus, 1994, 0},
      {"06 Oct 11:59:07", timestamp_form::maximus, 1994, 0},
      {"06 Oct 11:5:07", timestamp_form::maximus, 1994, 0},
      {"06 Oct 10:00:05", timestamp_form::maximus, 1994, 11},
      {"06 Oct 10:00:06", timestamp_form::maximus, 1995, 11},
      {"06 Xyz 10:00:07", timestamp_form::maximus, 1995, 11},
      {"06 Xyz 10:00:08", timestamp_form::maximus, 1995, 11},
  };
  console_capture out;
  timestamp_reader reader;
  tm_record read = record_of({1, 2, 3, 4, 5, 90});
  tm_record parsed = read;
  for (const row& r : rows) {
    const tm_record run = system_in(r.run_year, r.run_month0);
    reader.read(r.text, r.form, run, read, out.con());
    parse_timestamp(r.text, r.form, run, parsed, out.con());
    EXPECT_EQ(of(read), of(parsed)) << r.text;
    make_calendar_time(read);
    make_calendar_time(parsed);
  }
  EXPECT_EQ(out.out(), "");
}

// The yearless timestamps a log written in the current zone shows from
// `from` on, one every `step` seconds, and after every fifth one a text of
// the same date that the common reading must refuse or read with care:
// fields past their range (which carry into another day), a field of other
// characters, a digit the common test of the time lets through but not its
// range, another letter case of the month, a text cut short.
std::vector<std::string> log_stamps(calendar_time from, int count, int step) {
  static const char* const odd_times[] = {"24:00:00", "23:60:00", "23:59:60", "99:99:99",
                                          "2x:00:00", "0:00:00 ", "19:59:59", "00:00:00"};
  std::vector<std::string> out;
  char text[32];
  for (int i = 0; i < count; ++i) {
    const tm_record r = local_breakdown(from + static_cast<calendar_time>(i) * step);
    std::snprintf(text, sizeof text, "%02d %s %02d:%02d:%02d", r.tm_mday,
                  month_abbreviations[r.tm_mon].data(), r.tm_hour, r.tm_min, r.tm_sec);
    out.push_back(text);
    if (i % 5 != 4) continue;
    const std::string date = out.back().substr(0, 7);
    out.push_back(date + odd_times[(i / 5) % std::size(odd_times)]);
    if (i % 15 == 4) {
      std::string upper_date = date;
      upper(upper_date);
      out.push_back(upper_date + out.back().substr(7));
    }
    if (i % 35 == 4) out.push_back(date.substr(0, 6));
  }
  return out;
}

// A day known from a reader and a converter reads and converts every
// timestamp as they do, across the changes of offset of the zones: a run of
// log timestamps read and converted by a reader and a converter, and again
// by another two with a day known in front of them, which is learnt anew
// after every timestamp that is not of it. Both runs start after the same
// conversion of a time that is not ambiguous, so that the system's first
// guess is the same for both.
TEST(known_day, reads_and_converts_as_the_reader_and_the_converter_do) {
  console_capture out;
  for (const offset_change& r : offset_changes()) {
    SCOPED_TRACE(r.tz);
    time_zone z(r.tz);
    const std::vector<std::string> stamps = log_stamps(r.around - 3 * 86400, 3000, 173);
    const tm_record run = local_breakdown(r.around + 40 * 86400);
    const tm_record settled = local_breakdown(r.around - 10 * 86400);
    tm_record start = settled;
    make_calendar_time(start);
    std::vector<calendar_time> want;
    std::vector<tm_record> want_records;
    {
      timestamp_reader reader;
      calendar_converter converter;
      tm_record parsed;
      for (const std::string& stamp : stamps) {
        reader.read(stamp, timestamp_form::maximus, run, parsed, out.con());
        want.push_back(converter.convert(parsed));
        want_records.push_back(parsed);
      }
    }
    start = settled;
    make_calendar_time(start);
    timestamp_reader reader;
    calendar_converter converter;
    known_day day;
    tm_record parsed;
    size_t of_day = 0;
    for (size_t i = 0; i < stamps.size(); ++i) {
      calendar_time time;
      tm_words words;
      if (day.read(stamps[i], time, words)) {
        words.store(parsed);
        ++of_day;
      } else {
        reader.read(stamps[i], timestamp_form::maximus, run, parsed, out.con());
        time = converter.convert(parsed);
        day.learn(reader, converter, timestamp_form::maximus, run);
      }
      ASSERT_EQ(time, want[i]) << stamps[i];
      ASSERT_EQ(of(parsed), of(want_records[i])) << stamps[i];
      ASSERT_EQ(parsed.tm_wday, want_records[i].tm_wday) << stamps[i];
      ASSERT_EQ(parsed.tm_yday, want_records[i].tm_yday) << stamps[i];
      ASSERT_EQ(parsed.tm_isdst, want_records[i].tm_isdst) << stamps[i];
    }
    // Much of the run is read by the day known (not the days around a change
    // of offset, which the converter knows only minute by minute).
    EXPECT_GT(of_day, stamps.size() / 4);
  }
  EXPECT_EQ(out.out(), "");
}

// The years 1970 to 9999, also after the carry: a converted record always
// converts again to the same time, as the status file needs.
TEST(make_calendar_time, accepts_the_years_1970_to_9999_after_the_carry) {
  tm_record last = record_of({59, 59, 23, 31, 11, 8099});
  const calendar_time t = make_calendar_time(last);
  EXPECT_GT(t, 0);
  EXPECT_EQ(make_calendar_time(last), t);
  tm_record beyond = record_of({60, 59, 23, 31, 11, 8099});
  EXPECT_EQ(make_calendar_time(beyond), no_time);
  EXPECT_EQ(beyond.tm_sec, 60);  // left unchanged
  tm_record hours = record_of({0, 0, 32767, 2, 9, 8099});
  EXPECT_EQ(make_calendar_time(hours), no_time);
  tm_record early = record_of({0, 0, 0, 1, 0, 69});
  EXPECT_EQ(make_calendar_time(early), no_time);
}

TEST(month_number, whole_abbreviations_in_any_case) {
  struct row {
    const char* text;
    int want;
  } rows[] = {{"Jan", 1}, {"feb", 2}, {"MAR", 3}, {"aPr", 4}, {"May", 5}, {"Jun", 6},
              {"Jul", 7}, {"Aug", 8}, {"Sep", 9}, {"Oct", 10}, {"Nov", 11}, {"DEC", 12},
              {"Sept", 0}, {"Ja", 0}, {"", 0}, {"J n", 0}, {"1", 0}};
  for (const row& r : rows) EXPECT_EQ(month_number(r.text), r.want) << r.text;
  // Every text of three letters or other bytes near them, against the list.
  const std::string bytes = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz@[`{ \xC1\xE1";
  for (char a : bytes) {
    for (char b : bytes) {
      for (char c : bytes) {
        const std::string text{a, b, c};
        int want = 0;
        for (int m = 0; m < 12; ++m) {
          if (equal_nocase(text, month_abbreviations[m])) want = m + 1;
        }
        ASSERT_EQ(month_number(text), want) << text;
      }
    }
  }
}

TEST(timestamp_columns, cuts_columns_2_to_16) {
  EXPECT_EQ(timestamp_columns("+ 05 Oct 09:41:07 MAX  DL   C:\\FILES\\EDITOR.ZIP"), "05 Oct 09:41:07");
  EXPECT_EQ(timestamp_columns("+ 05 Oct"), "05 Oct");
  EXPECT_EQ(timestamp_columns("+ "), "");
  EXPECT_EQ(timestamp_columns("+"), "");
  EXPECT_EQ(timestamp_columns(""), "");
}

}  // namespace
}  // namespace tallier

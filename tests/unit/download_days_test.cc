// The days of the web page's chart, counted from the download log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_env.h"
#include "platform/clock.h"
#include "time_zone.h"
#include "top/download_days.h"

namespace tallier {
namespace {

// tm_record counts years from 1900 and months from 0, so date(2026, 12, 22) holds 126, 11 and 22.
// The clock fields are not set here.
tm_record date(int year, int month, int day) {
  tm_record t;
  t.tm_year = static_cast<int16_t>(year - 1900);
  t.tm_mon = static_cast<int16_t>(month - 1);
  t.tm_mday = static_cast<int16_t>(day);
  return t;
}

// One log line with its CR LF. The name is padded to 12 columns, so "A.ZIP" gets seven spaces; a
// name of 12 or more gets none, and the test of the length keeps the unsigned subtraction from
// wrapping.
std::string line(const std::string& when, const std::string& name) {
  return when + "  " + name + std::string(name.size() < 12 ? 12 - name.size() : 0, ' ') +
         "  C:\\MAX\\MAX.LOG\r\n";
}

// Day 0 is 1970-01-01, a Thursday, and weekdays count from Sunday as 0, hence 4. The rows take in
// a day before the epoch, 29 February of 2000, and 2100, which has no such day: 1 March 2100 is
// 36524 days after 1 March 2000, 11017 + 36524 = 47541.
TEST(download_days, day_numbers_and_dates) {
  const struct {
    int year, month, day;
    int64_t number;
    int weekday;
  } cases[] = {
      {1970, 1, 1, 0, 4},       {1969, 12, 31, -1, 3},   {2000, 2, 29, 11016, 2},
      {2000, 3, 1, 11017, 3},   {2026, 12, 22, 20809, 2}, {2100, 3, 1, 47541, 1},
      {2024, 12, 31, 20088, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(day_number(c.year, c.month, c.day), c.number) << c.year << "-" << c.month << "-" << c.day;
    // Back from the number alone, so that the two conversions are held to be inverses of each
    // other.
    const civil_date d = date_of_day(c.number);
    EXPECT_EQ(d.year, c.year) << c.number;
    EXPECT_EQ(d.month, c.month) << c.number;
    EXPECT_EQ(d.day, c.day) << c.number;
    EXPECT_EQ(d.weekday, c.weekday) << c.number;
  }
}

// The window ends with the day of the run; its days part at midnight, and a
// line of the last second of a day is that day's.
TEST(download_days, lines_fall_into_their_days) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::vector<count_t> per_day;  // of the window 2026-12-20 to 2026-12-22
    size_t unreadable;
  } cases[] = {
      {"empty log", {}, {0, 0, 0}, 0},
      {"midnight",
       {line("2026-12-20 23:59:59", "A.ZIP"), line("2026-12-21 00:00:00", "B.ZIP"),
        line("2026-12-21 23:59:59", "C.ZIP"), line("2026-12-22 00:00:00", "D.ZIP")},
       {1, 2, 1},
       0},
      {"outside the window", {line("2026-12-19 23:59:59", "A.ZIP"), line("2026-12-23 00:00:00", "B.ZIP")}, {0, 0, 0}, 0},
      {"lines that cannot be read",
       {line("2026-12-21 10:00:00", "A.ZIP"), "2026-12-21 10:0", "\r\n", "garbage line\r\n",
        line("2026-02-30 10:00:00", "B.ZIP"), line("2026-12-21 24:00:00", "B.ZIP"),
        "2026-12-21 10:00:00  \r\n", "2026-12-21T10:00:00  X.ZIP  LOG\r\n", line("2026-12-22 08:00:00", "C.ZIP")},
       {0, 1, 1},
       6},
      {"without CR, a long name", {"2026-12-22 08:00:00  AVERYLONGNAME.ZIP  LOG\n", "2026-12-22 08:00:01  X.ZIP"}, {0, 0, 2}, 0},
  };
  for (const auto& c : cases) {
    download_days days(date(2026, 12, 22), 3);
    std::string text;
    // The entries are joined before they are read, so one without a line end runs into the next.
    // In the unreadable case "2026-12-21 10:0" and "\r\n" make a single line: nine entries give
    // eight lines, two of them counted and six not.
    for (const std::string& l : c.lines) text += l;
    days.add_lines(text);
    EXPECT_EQ(days.per_day(), c.per_day) << c.what;
    EXPECT_EQ(days.unreadable(), c.unreadable) << c.what;
    // The window includes the day of the run: three days ending on the 22nd begin on the 20th.
    EXPECT_EQ(date_of_day(days.first_day()).day, 20) << c.what;
  }
}

// The day of the run comes from the local time of the run; a window across
// a change of daylight saving time still parts its days at midnight.
TEST(download_days, change_of_daylight_saving_time) {
  time_zone berlin("Europe/Berlin");
  const struct {
    const char* what;
    const char* run;  // local time of the run
    const char* before_change;
    const char* after_change;
  } cases[] = {
      // Clocks go from 02:00 to 03:00 on 29 March 2026, and from 03:00 back
      // to 02:00 on 25 October 2026.
      {"spring", "2026-03-30T00:30:00", "2026-03-28 23:59:59", "2026-03-29 00:00:00"},
      {"autumn", "2026-10-26T00:30:00", "2026-10-24 23:59:59", "2026-10-25 00:00:00"},
  };
  for (const auto& c : cases) {
    tm_record run;
    // The h in each conversion fits the 16-bit fields of tm_record. Year and month arrive as
    // written and are brought to the record's counting below, 2026 to 126 and March from 3 to 2.
    std::sscanf(c.run, "%4hd-%2hd-%2hdT%2hd:%2hd:%2hd", &run.tm_year, &run.tm_mon, &run.tm_mday,
                &run.tm_hour, &run.tm_min, &run.tm_sec);
    run.tm_year = static_cast<int16_t>(run.tm_year - 1900);
    run.tm_mon = static_cast<int16_t>(run.tm_mon - 1);
    // A negative value leaves it to the conversion to find whether daylight saving time holds, as
    // with mktime.
    run.tm_isdst = -1;
    const calendar_time when = make_calendar_time(run);
    ASSERT_NE(when, no_time) << c.what;
    download_days days(local_breakdown(when), 3);
    const std::string day_of_change = std::string(c.after_change).substr(0, 10);
    // On the day of the change 02:30 is skipped in spring and comes twice in autumn; the line
    // counts for the date written in it either way. That day gets three lines, 00:00:00, 02:30:00
    // and 23:59:59, and its neighbours one each.
    days.add_lines(line(c.before_change, "A.ZIP") + line(c.after_change, "B.ZIP") +
                   line(day_of_change + " 02:30:00", "C.ZIP") + line(day_of_change + " 23:59:59", "D.ZIP") +
                   line(std::string(c.run).substr(0, 10) + " 00:10:00", "E.ZIP"));
    EXPECT_EQ(days.per_day(), (std::vector<count_t>{1, 3, 1})) << c.what;
  }
}

// The ranking covers the seven days ending with the run, 16 to 22 December, though the chart here
// is one day wide. Both lines of the 15th and the one of the 23rd drop out. A.ZIP and B.ZIP tie at
// 1 and come by name, although B.ZIP is first in the log.
TEST(download_days, week_ranking) {
  download_days days(date(2026, 12, 22), 1);
  days.add_lines(line("2026-12-15 12:00:00", "OLD.ZIP") + line("2026-12-15 12:00:00", "OLD.ZIP") +
                 line("2026-12-16 12:00:00", "B.ZIP") + line("2026-12-22 12:00:00", "A.ZIP") +
                 line("2026-12-20 12:00:00", "C.ZIP") + line("2026-12-21 12:00:00", "C.ZIP") +
                 line("2026-12-23 12:00:00", "LATER.ZIP"));
  const std::vector<named_count> week = days.week_ranking();
  std::vector<std::string> shown;
  for (const named_count& c : week) shown.push_back(c.name + " " + std::to_string(c.count));
  EXPECT_EQ(shown, (std::vector<std::string>{"C.ZIP 2", "A.ZIP 1", "B.ZIP 1"}));
  EXPECT_EQ(days.per_day(), std::vector<count_t>{1});
}

// Counts the bytes read from the files it opens at random.
class counting_env : public env_wrapper {
 public:
  using env_wrapper::env_wrapper;
  io_status open_random(const std::string& p, std::unique_ptr<random_access_file>* f) override {
    std::unique_ptr<random_access_file> inner;
    const io_status s = target_.open_random(p, &inner);
    // The wrapper holds a reference to this object's counter, so the environment must outlive the
    // files it opens. When the open fails, *f is left as it was.
    if (s.ok()) *f = std::make_unique<counted>(std::move(inner), read);
    return s;
  }
  uint64_t read = 0;

 private:
  struct counted : random_access_file {
    counted(std::unique_ptr<random_access_file> f, uint64_t& n) : file(std::move(f)), bytes(n) {}
    io_status read_at(uint64_t offset, size_t n, char* buf, size_t* got) override {
      const io_status s = file->read_at(offset, n, buf, got);
      // Adds what was delivered, not what was asked for, so a short read at the end of the file is
      // not overstated.
      bytes += *got;
      return s;
    }
    io_status size(uint64_t* b) override { return file->size(b); }
    std::unique_ptr<random_access_file> file;
    uint64_t& bytes;
  };
};

// A log of years is read from its end, only as far back as the days it
// shows; one of a few lines is read whole; a missing one has no lines.
TEST(download_days, log_read_from_its_end) {
  // Over 4 MiB of lines from long before the window, so that reading the whole log would far
  // exceed the 256 KiB allowed.
  std::string old;
  while (old.size() < 4 * 1024 * 1024) old += line("2025-06-01 12:00:00", "OLD.ZIP");
  std::string recent;
  // Begins on 1 December, before the 14 days shown (9 to 22 December), so the first day of the
  // window has all its 40 lines and older ones precede it.
  for (int day = 1; day <= 22; ++day) {
    char when[32];
    std::snprintf(when, sizeof when, "2026-12-%02d 12:00:00", day);
    for (int i = 0; i < 40; ++i) recent += line(when, "NEW" + std::to_string(i % 3) + ".ZIP");
  }
  const struct {
    const char* what;
    std::string log;
    bool present;
    // An upper bound on the bytes read, not the exact number.
    uint64_t most_read;
    count_t first_day, last_day;
  } cases[] = {
      {"years of lines", old + recent, true, 256 * 1024, 40, 40},
      {"a few lines", recent.substr(recent.size() - 4 * line("2026-12-22 12:00:00", "NEW0.ZIP").size()), true,
       1024, 0, 4},
      {"a line across blocks", old.substr(0, 65536 - 20) + recent, true, 256 * 1024, 40, 40},
      {"missing", "", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    memory_env memory;
    // Without the put the log does not exist; the read must still succeed, with each count at
    // zero.
    if (c.present) memory.put("/MAX/DOWNLOAD.LOG", c.log);
    counting_env e(memory);
    download_days days(date(2026, 12, 22), 14);
    EXPECT_TRUE(read_download_days(e, "/MAX/DOWNLOAD.LOG", days).ok()) << c.what;
    EXPECT_LE(e.read, c.most_read) << c.what;
    EXPECT_EQ(days.per_day().front(), c.first_day) << c.what;
    EXPECT_EQ(days.per_day().back(), c.last_day) << c.what;
    // Also holds that a line cut by the place where reading began is not taken for an unreadable
    // one.
    EXPECT_EQ(days.unreadable(), 0u) << c.what;
    const std::vector<named_count> week = days.week_ranking();
    // Only logs that fill the window have the full week's totals; the log of four lines holds
    // NEW0.ZIP just twice.
    if (c.first_day != 0) {
      ASSERT_EQ(week.size(), 3u) << c.what;
      EXPECT_EQ(week[0].name, "NEW0.ZIP") << c.what;
      EXPECT_EQ(week[0].count, 98u) << c.what;  // 14 of the 40 of each day, for seven days
    }
  }
}

}  // namespace
}  // namespace tallier

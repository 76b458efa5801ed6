/*
 * Turns the text of a download log into counts per day and, for the last seven days, counts per
 * name. Text comes in through add_lines or, from disk, through read_download_days, which works
 * backwards from the end of the log; both hand single lines to add_line, which has read_line check
 * and split them. Dates become day numbers counted from 1970-01-01, so windows and slots are plain
 * subtraction. Counts do not depend on line order, which lets the last block be read first.
 */
#include "top/download_days.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/decimal.h"

namespace tallier {
namespace {

// "YYYY-MM-DD hh:mm:ss  ": where the name starts.
constexpr size_t name_column = 21;
constexpr int64_t week = 7;
// The log is read backwards in blocks of this many bytes.
constexpr size_t block_size = 64 * 1024;

// Does no bounds check of its own: the caller must know that the line reaches to at + n.
bool digits_at(std::string_view line, size_t at, size_t n, int* value) {
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (!is_digit(line[i])) return false;
    v = v * 10 + (line[i] - '0');
  }
  *value = v;
  return true;
}

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

// The day of a line and the name it counted, when the line is of the form
// the download log writes.
bool read_line(std::string_view line, int64_t* day, std::string_view* name) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() <= name_column) return false;
  int year, month, mday, hour, minute, second;
  if (!digits_at(line, 0, 4, &year) || line[4] != '-' || !digits_at(line, 5, 2, &month) ||
      line[7] != '-' || !digits_at(line, 8, 2, &mday) || line[10] != ' ' ||
      !digits_at(line, 11, 2, &hour) || line[13] != ':' || !digits_at(line, 14, 2, &minute) ||
      line[16] != ':' || !digits_at(line, 17, 2, &second) || line[19] != ' ' || line[20] != ' ') {
    return false;
  }
  // The month is tested before days_in_month, which indexes its table with month - 1.
  if (month < 1 || month > 12 || mday < 1 || mday > days_in_month(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return false;
  }
  const std::string_view rest = line.substr(name_column);
  *name = rest.substr(0, rest.find(' '));
  if (name->empty()) return false;
  *day = day_number(year, month, mday);
  return true;
}

// Calls `f` with each line of `text`, without its newline.
template <typename F>
void for_each_line(std::string_view text, F f) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    f(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

// 1970-01-01 gives y 1969, era 4, year_of_era 369, day_of_year 306 and day_of_era 135080; 4 *
// 146097 + 135080 - 719468 is 0.
int64_t day_number(int year, int month, int day) {
  // Years counted from March, so that a leap day ends its year.
  const int64_t y = month <= 2 ? year - 1 : year;
  // Rounds down for negative years too, which keeps year_of_era within 0 to 399: y = -1 gives era
  // -1 and year 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t year_of_era = y - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

civil_date date_of_day(int64_t day) {
  const int64_t z = day + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t day_of_era = z - era * 146097;
  // Takes out the leap days before dividing by 365: for day 0, (135080 - 92 + 3 - 0) / 365 gives
  // 369.
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t m = (5 * day_of_year + 2) / 153;  // from March
  civil_date d;
  d.day = static_cast<int>(day_of_year - (153 * m + 2) / 5 + 1);
  d.month = static_cast<int>(m < 10 ? m + 3 : m - 9);
  d.year = static_cast<int>(year_of_era + era * 400 + (d.month <= 2));
  // 1970-01-01 was a Thursday.
  d.weekday = static_cast<int>(((day % 7) + 11) % 7);
  return d;
}

// The window spans the longer of `days` and a week: 3 days still reach back to today - 6, 30 days
// to today - 29.
download_days::download_days(const tm_record& today, uint16_t days)
    : today_(day_number(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday)),
      earliest_(today_ - std::max<int64_t>(days, week) + 1),
      per_day_(days, 0) {}

// Returns the day even of a line outside the window, so that read_download_days can tell when it
// has gone back far enough; a blank or unreadable line gives no day.
std::optional<int64_t> download_days::add_line(std::string_view line) {
  if (line.empty() || line == "\r") return std::nullopt;
  int64_t day = 0;
  std::string_view name;
  if (!read_line(line, &day, &name)) {
    ++unreadable_;
    return std::nullopt;
  }
  if (day > today_ || day < earliest_) return day;
  if (day >= first_day()) saturating_increment(per_day_[static_cast<size_t>(day - first_day())]);
  if (day > today_ - week) {
    auto entry = week_.find(name);
    if (entry == week_.end()) entry = week_.emplace(name, 0).first;
    saturating_increment(entry->second);
  }
  return day;
}

void download_days::add_lines(std::string_view text) {
  for_each_line(text, [&](std::string_view line) { add_line(line); });
}

// Highest count first; equal counts go by name, so the order is fixed.
std::vector<named_count> download_days::week_ranking() const {
  std::vector<named_count> names;
  names.reserve(week_.size());
  for (const auto& [name, count] : week_) names.push_back({name, count});
  std::sort(names.begin(), names.end(), [](const named_count& a, const named_count& b) {
    return a.count != b.count ? a.count > b.count : a.name < b.name;
  });
  return names;
}

io_status read_download_days(env& e, const std::string& host_path, download_days& days) {
  std::unique_ptr<random_access_file> file;
  const io_status opened = e.open_random(host_path, &file);
  // A log that does not exist counts as an empty one.
  if (opened.error == ENOENT) return io_status::success();
  if (!opened.ok()) return opened;
  uint64_t end = 0;
  if (const io_status sized = file->size(&end); !sized.ok()) return sized;

  // `text` holds the block read last followed by the start of the line that
  // the block after it began inside.
  std::string text;
  std::string rest;
  while (end > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(block_size, end));
    end -= n;
    text.resize(n);
    size_t got = 0;
    if (const io_status read = file->read_at(end, n, text.data(), &got); !read.ok()) return read;
    if (got != n) return io_status{EIO};
    text += rest;
    // The bytes before the first line end belong to a line that starts in
    // an earlier block, unless the file starts here.
    const size_t first_end = end == 0 ? 0 : text.find('\n');
    // With end still above 0, "ab\ncd\n" gives lines_from 3: "cd" is counted and "ab\n" waits in
    // `rest`. A text with no line end is carried over whole.
    const size_t lines_from = first_end == std::string::npos ? text.size() : first_end + (end != 0);
    bool needed = false, older = false;
    for_each_line(std::string_view(text).substr(lines_from), [&](std::string_view line) {
      if (const std::optional<int64_t> day = days.add_line(line)) {
        (*day < days.earliest_needed() ? older : needed) = true;
      }
    });
    rest.assign(text, 0, lines_from);
    // A block with older lines and no needed one ends the reading, which relies on the log being
    // roughly in date order; unreadable lines count for neither.
    if (older && !needed) break;
  }
  return io_status::success();
}

}  // namespace tallier

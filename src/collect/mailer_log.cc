#include "collect/mailer_log.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <string_view>

#include "core/columns.h"
#include "core/decimal.h"
#include "collect/entry_name.h"
#include "platform/letter_case.h"
#include "platform/little_endian.h"
#include "collect/log_date.h"
#include "collect/log_reader.h"
#include "core/path_split.h"

namespace tallier {
namespace {

// The texts cut from a sent-file line: views into the line, or into
// `stamp_text`.
struct sent_texts {
  std::string_view path;
  std::string_view stamp;
  std::string stamp_text;
  // Frontdoor: the date of the latest date line, day and month name; the
  // sent lines carry only their time.
  std::string day_and_month = "25 OCT ";
};

// The text from `first` up to the first `stop` after it, or to the end.
std::string_view up_to(std::string_view line, size_t first, char stop) {
  std::string_view rest = columns(line, first);
  return rest.substr(0, rest.find(stop));
}

// Each reader cuts the path and date texts out of a sent-file line and is
// false for every other line.
bool frontdoor_sent(std::string_view line, sent_texts& t) {
  if (marker_at(line, 0, "-----")) {
    t.day_and_month.assign(columns(line, 16, 7));
    return false;
  }
  if (!marker_at(line, 12, "Sent")) return false;
  t.path = up_to(line, 17, ';');
  t.stamp = t.stamp_text.assign(t.day_and_month).append(columns(line, 2, 8));
  return true;
}

bool binkley_sent(std::string_view line, sent_texts& t) {
  if (!marker_at(line, 18, "BINK Sent")) return false;
  t.path = columns(line, 33);
  t.stamp = timestamp_columns(line);
  return true;
}

bool dbridge_sent(std::string_view line, sent_texts& t) {
  if (!marker_at(line, 20, "S:")) return false;
  t.path = up_to(line, 23, ',');
  if (t.path.find('.') == std::string_view::npos) return false;
  t.stamp = columns(line, 0, 14);
  return true;
}

// The first four bytes of a text of at least four, letters a-z upper-cased,
// as one number: an extension compared with each of a list in one step.
// The bytes are read, and upper-cased, as one word, not one by one.
constexpr uint32_t upper_key(std::string_view text) {
  uint32_t bytes = 0;
  if (std::is_constant_evaluated()) {
    for (size_t i = 0; i < 4; ++i) bytes |= uint32_t{static_cast<unsigned char>(text[i])} << (8 * i);
  } else {
    bytes = little_endian_word<uint32_t>(text.data());
  }
  return static_cast<uint32_t>(upper_word(bytes));
}

// The mailer's own files (mail bundles, packets, control files), recognised
// by their extension in any letter case.
bool mail_file(std::string_view ext) {
  if (ext.size() < 4) return false;
  const uint32_t key = upper_key(ext);
  if (is_digit(ext[3])) {
    // A bundle: the day of the week after the dot, then a digit, whatever
    // follows.
    constexpr uint32_t day = 0x00FFFF00;
    constexpr uint32_t weekdays[] = {upper_key(".MO0") & day, upper_key(".TU0") & day,
                                     upper_key(".WE0") & day, upper_key(".TH0") & day,
                                     upper_key(".FR0") & day, upper_key(".SA0") & day,
                                     upper_key(".SU0") & day};
    for (uint32_t weekday : weekdays) {
      if ((key & day) == weekday) return true;
    }
    return false;
  }
  constexpr uint32_t others[] = {upper_key(".PKT"), upper_key(".TIC"), upper_key(".FLE"),
                                 upper_key(".DLO"), upper_key(".CLO"), upper_key(".CUT")};
  for (uint32_t other : others) {
    if (key == other && ext.size() == 4) return true;
  }
  return false;
}

// What tells the logs of the mailers apart.
struct mailer_layout {
  const char* name;
  bool (*sent_line)(std::string_view line, sent_texts& t);
  timestamp_form form;
  bool upper_names;  // whether the names it logs are counted upper-cased
  // Two characters at a column that every sent-file line has, so that the
  // reader passes over the other lines by blocks; none when sent_line must
  // see every line (Frontdoor's date lines).
  size_t marker_column;
  std::string_view marker;
};

mailer_layout layout_of(mailer_type mailer) {
  switch (mailer) {
    case mailer_type::frontdoor:
      return {"Frontdoor", frontdoor_sent, timestamp_form::frontdoor, false, 0, {}};
    case mailer_type::binkley:
      return {"Binkley", binkley_sent, timestamp_form::binkley, true, 23, "Se"};
    default:
      return {"D'Bridge", dbridge_sent, timestamp_form::dbridge, false, 20, "S:"};
  }
}

}  // namespace

log_pass read_mailer_log(env& e, console& con, const settings& cfg, calendar_time gate,
                         collect_state& st, download_table& table) {
  const mailer_layout layout = layout_of(cfg.mailer);
  con.progress("Mailer                        : %s\n", layout.name);
  con.progress("Processing                    : %s\n", cfg.mailer_log.c_str());
  st.start_pass(cfg.mailer_log);
  log_reader log(e, con, cfg.mailer_log);
  if (!log.is_open()) return log_pass{{}, st.parsed_date, false, log.result()};
  const count_t duplicates_before = table.duplicate_downloads();

  sent_texts t;
  std::string upper_name;
  pass_counts counts;
  entry_tally entries(con, st, table, layout.form, gate, counts);
  auto visit = [&](std::string_view line) {
    if (!layout.sent_line(line, t)) return;
    // Upper-cased before the test of the mailer's own files, which ignores case.
    const std::string_view name =
        layout.upper_names ? upper_file_name(t.path, upper_name) : file_name(t.path);
    if (cfg.skip_mailer_files) {
      const size_t dot = name.rfind('.');
      const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
      if (mail_file(ext)) return;
    }
    entries.add(line, name, t.stamp);
  };
  auto keep = [&] { entries.keep_texts(); };
  if (layout.marker.empty()) {
    log.for_each_line(visit, keep);
  } else {
    log.for_each_marked_line(layout.marker_column, layout.marker, visit, keep);
  }
  entries.finish();
  log.report_read_error();

  con.progress("Number of F'reqs in logfile   : %5u\n", counts.total);
  con.progress("F'reqs counted or ignored     : %5u\n", counts.ignored);
  con.progress("Number of duplicate F'reqs    : %5u\n", table.duplicate_downloads() - duplicates_before);
  con.progress("Grand total files counted     : %5u\n", table.file_count());
  return log_pass{counts, st.parsed_date, true, log.result()};
}

}  // namespace tallier

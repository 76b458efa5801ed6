#include "collect/mailer_log.h"

#include <string>
#include <string_view>

#include "core/columns.h"
#include "platform/letter_case.h"
#include "collect/log_date.h"
#include "collect/log_entry.h"
#include "collect/log_reader.h"
#include "core/path_split.h"

namespace tallier {
namespace {

// The texts cut from a mailer line, reused from line to line.
struct sent_texts {
  std::string path;
  std::string dt;
  // Frontdoor: the date of the latest date line, day and month name; the
  // sent lines carry only their time.
  std::string date1 = "25 OCT ";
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
    t.date1.assign(columns(line, 16, 7));
    return false;
  }
  if (!marker_at(line, 12, "Sent")) return false;
  t.path.assign(up_to(line, 17, ';'));
  t.dt.assign(t.date1).append(columns(line, 2, 8));
  return true;
}

bool binkley_sent(std::string_view line, sent_texts& t) {
  if (!marker_at(line, 18, "BINK Sent")) return false;
  t.path.assign(columns(line, 33));
  upper(t.path);
  t.dt.assign(get_date(line));
  return true;
}

bool dbridge_sent(std::string_view line, sent_texts& t) {
  if (!marker_at(line, 20, "S:")) return false;
  t.path.assign(up_to(line, 23, ','));
  if (t.path.find('.') == std::string::npos) return false;
  t.dt.assign(columns(line, 0, 14));
  return true;
}

// The mailer's own files (mail bundles, packets, control files), recognised
// by their extension, which is upper-cased in place.
bool mail_file(std::string& ext) {
  upper(ext);
  if (ext.size() >= 4 && ext[3] >= '0' && ext[3] <= '9') {
    const std::string_view day = std::string_view(ext).substr(1, 2);
    for (std::string_view weekday : {"MO", "TU", "WE", "TH", "FR", "SA", "SU"}) {
      if (day == weekday) return true;
    }
  } else if (ext == ".PKT") {
    return true;
  }
  for (std::string_view control : {".TIC", ".FLE", ".DLO", ".CLO", ".CUT"}) {
    if (ext == control) return true;
  }
  return false;
}

const char* mailer_name(int mailertype) {
  switch (mailertype) {
    case frontdoor_date:
      return "Frontdoor";
    case binkley_date:
      return "Binkley";
    default:
      return "D'Bridge";
  }
}

}  // namespace

bool parse_mailer(env& e, console& con, const configstruct& cfg, collect_state& st,
                  download_table& table) {
  con.progress("Mailer                        : %s\n", mailer_name(cfg.mailertype));
  con.progress("Processing                    : %s\n", cfg.mailerlogfilename.c_str());
  log_reader log(e, con, cfg.mailerlogfilename);
  if (!log.is_open()) {
    st.log_failed = true;
    return false;
  }
  const count_t duplicates_before = table.duplicate_dls();
  bool (*const sent_line)(std::string_view, sent_texts&) =
      cfg.mailertype == frontdoor_date ? frontdoor_sent
      : cfg.mailertype == binkley_date ? binkley_sent
                                       : dbridge_sent;

  sent_texts t;
  std::string dlpath, fname, ext, fn;
  pass_counts counts;
  std::string_view line;
  while (log.next(&line)) {
    if (!sent_line(line, t)) continue;
    pathsplit(t.path, dlpath, fname, ext);
    fn.assign(fname).append(ext);
    if (cfg.ignoremailerfiles && mail_file(ext)) continue;
    tally_entry(con, st, table, cfg.mailertype, st.freqtime, dlpath, fn, t.dt, counts);
  }

  st.log_failed = st.log_failed || log.failed();
  con.progress("Number of F'reqs in logfile   : %5u\n", counts.total);
  con.progress("F'reqs counted or ignored     : %5u\n", counts.ignored);
  con.progress("Number of duplicate F'reqs    : %5u\n", table.duplicate_dls() - duplicates_before);
  con.progress("Grand total files counted     : %5u\n", table.filecount());
  return true;
}

}  // namespace tallier

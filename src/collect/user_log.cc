#include "collect/user_log.h"

#include <string>

#include "core/columns.h"
#include "platform/letter_case.h"
#include "collect/log_date.h"
#include "collect/log_entry.h"
#include "collect/log_reader.h"
#include "core/path_split.h"

namespace tallier {
namespace {

// A download line has "DL" at columns 23-24 and the path from column 28.
constexpr size_t marker_column = 23;
constexpr size_t path_column = 28;

}  // namespace

bool parse_log(env& e, console& con, std::string_view logfile, collect_state& st,
               download_table& table) {
  log_reader log(e, con, logfile);
  if (!log.is_open()) return false;
  con.progress("Processing                    : %s\n", std::string(logfile).c_str());

  // Work areas reused for every line.
  std::string path, dlpath, fname, ext, fn;
  pass_counts counts;
  std::string_view line;
  while (log.next(&line)) {
    if (!marker_at(line, marker_column, "DL")) continue;
    path.assign(columns(line, path_column));
    upper(path);
    pathsplit(path, dlpath, fname, ext);
    fn.assign(fname).append(ext);
    tally_entry(con, st, table, maximus_date, st.dltime, dlpath, fn, get_date(line), counts);
  }

  st.log_failed = st.log_failed || log.failed();
  con.progress("Number of downloads in logfile: %5u\n", counts.total);
  con.progress("Downloads counted or ignored  : %5u\n", counts.ignored);
  con.progress("Number of duplicate downloads : %5u\n", table.duplicate_dls());
  con.progress("New downloads in log file     : %5u\n", table.filecount());
  return true;
}

}  // namespace tallier

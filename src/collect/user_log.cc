/*
 * Makes one pass over a log: the reader picks out the marked lines, each goes to the tally as a
 * name and a timestamp, and the figures are printed once the tally is finished.
 */
#include "collect/user_log.h"

#include <string>

#include "collect/entry_name.h"
#include "collect/log_date.h"
#include "collect/log_reader.h"
#include "core/columns.h"

namespace tallier {
namespace {

// A download line has "DL" at columns 23-24 and the path from column 28.
constexpr size_t marker_column = 23;
constexpr size_t path_column = 28;

}  // namespace

log_pass read_user_log(env& e, console& con, std::string_view logfile, calendar_time gate,
                       collect_state& st, download_table& table) {
  log_reader log(e, con, logfile);
  // Returns before start_pass, so the pass carries the date that st already held.
  if (!log.is_open()) return log_pass{{}, st.parsed_date, false, log.result()};
  con.progress("Processing                    : %s\n", std::string(logfile).c_str());
  st.start_pass(logfile);

  // The name is a view into the line, or upper-cased into this buffer.
  std::string upper_name;
  pass_counts counts;
  entry_tally entries(con, st, table, timestamp_form::maximus, gate, counts);
  log.for_each_marked_line(
      marker_column, "DL",
      [&](std::string_view line) {
        // The buffer is reused, so a name that lies in it holds only until the next line.
        entries.add(line, upper_file_name(columns(line, path_column), upper_name),
                    timestamp_columns(line));
      },
      [&] { entries.keep_texts(); });
  entries.finish();
  log.report_read_error();

  con.progress("Number of downloads in logfile: %5u\n", counts.total);
  con.progress("Downloads counted or ignored  : %5u\n", counts.ignored);
  // The table's running totals: they describe this log alone only when the table came in empty.
  con.progress("Number of duplicate downloads : %5u\n", table.duplicate_downloads());
  con.progress("New downloads in log file     : %5u\n", table.file_count());
  return log_pass{counts, st.parsed_date, true, log.result()};
}

}  // namespace tallier

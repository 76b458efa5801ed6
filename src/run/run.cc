#include "run/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "collect/collect_state.h"
#include "collect/download_record.h"
#include "collect/download_table.h"
#include "collect/mailer_log.h"
#include "collect/status_file.h"
#include "collect/user_log.h"
#include "listing/area_walk.h"
#include "listing/include_list.h"
#include "listing/listing_job.h"
#include "listing/listing_pass.h"
#include "listing/listing_run.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/log_append.h"
#include "run/command_line.h"
#include "run/config_file.h"
#include "core/settings.h"
#include "top/top_report.h"
#include "top/top_table.h"

namespace tallier {
namespace {

struct run_state {
  settings s;
  held_switches held;
  calendar_time system_time = 0;
  collect_state collect;
  std::optional<download_table> downloads;
  std::optional<top_table> top;
  download_record counted;  // the lines of the download log
  uint64_t download_log_size = 0;  // its size before the run adds to it
  // A warning was given (an unknown switch or keyword, a list that could
  // not be read): the run ends with exit status 2.
  bool warned = false;
};

// The start-up of a run, after the switches were read. Returns the exit
// code when the run ends here.
std::optional<int> initialize(env& e, console& con, switch_outcome switches, run_state& r) {
  std::string clock_error;
  if (!time_of_run(e, &r.system_time, &clock_error)) {
    con.err("%s", clock_error.c_str());
    return 1;
  }
  r.collect.run_date = local_breakdown(r.system_time);

  for (const std::string& arg : r.held.unknown) con.err("* Unknown switch ignored: %s\n", arg.c_str());
  r.warned = !r.held.unknown.empty();
  if (switches != switch_outcome::run) {
    show_usage(con, r.s);
    return switches == switch_outcome::help ? 0 : 1;
  }
  con.progress("TALLIER begin execution on    : %s\n", time_text(r.system_time).c_str());
  if (!read_config(e, con, r.s.config_file, r.s, &r.warned)) return 1;
  settings& cfg = r.s;
  apply_held_switches(r.held, cfg);
  con.progress("Available memory              : %llu bytes\n",
               static_cast<unsigned long long>(e.available_memory()));

  try {
    r.downloads.emplace(cfg.max_downloads);
  } catch (const std::bad_alloc&) {
    con.err("* Unable to allocate memory for internal file list!\n");
    return 1;
  }
  try {
    r.top.emplace(cfg.top_size);
  } catch (const std::bad_alloc&) {
    con.err("* Unable to allocate memory for topfiles list!\n");
    return 1;
  }

  if (cfg.insert_column != 0) {
    con.progress("Insert at column           : %d\n", cfg.insert_column);
  }
  if (!cfg.skip_file_dates) con.progress("Finding file description immediately after filename\n");
  if (r.held.no_mailer) con.progress("Not reading mailer log file\n");
  if (r.s.skip_user_log) con.progress("Not reading Maximus log file\n");
  return std::nullopt;
}

void report_modes(console& con, const settings& s) {
  const settings& cfg = s;
  if (cfg.no_update) {
    con.progress("FILES listings will not be modified.\n");
  } else if (cfg.test_mode) {
    con.progress("TEST MODE: only .BAK files will be written.\n");
  }
  if (cfg.delete_backups && !cfg.no_update && !cfg.test_mode) con.progress("*.BAK files will be deleted.\n");
  for (const std::string& entry : s.excluded) {
    con.progress("Excluding file listing        : %s\n", entry.c_str());
  }
  for (const std::string& entry : s.included) {
    con.progress("Including file listing        : %s\n", entry.c_str());
  }
  for (const std::string& entry : s.top_ignored) {
    con.progress("Ignoring topfiles in area     : %s\n", entry.c_str());
  }
  for (const std::string& name : s.top_ignored_names) {
    con.progress("Ignoring topfiles named       : %s\n", name.c_str());
  }
  for (const std::string& list : s.top_ignore_lists) {
    con.progress("Ignoring topfiles listed in   : %s\n", list.c_str());
  }
  if (s.strip_counts) con.progress("Removing the counts from the listings.\n");
}

// The names kept out of the top list, from the keywords and the list files.
void load_top_ignore(env& e, console& con, run_state& r) {
  top_ignore_files& ignored = r.top->ignored_names();
  for (const std::string& name : r.s.top_ignored_names) ignored.add(name);
  for (const std::string& list : r.s.top_ignore_lists) {
    const io_status read = ignored.add_list_file(e, host_path(e, list));
    if (!read.ok()) {
      con.err_system("* Unable to read: " + list, read);
      explain_unopened(con, e, list, read);
      r.warned = true;
    }
  }
}

// The logs: what each counts goes into the download table, and the last
// time each examined is kept for the next run. False when the user log
// cannot be opened: the run ends there.
bool count_downloads(env& e, console& con, run_state& r, saved_times& times) {
  const settings& s = r.s;
  // The download log gets the entries of a run that will keep its counts.
  if (!s.download_log.empty() && !s.no_update && !s.test_mode) r.collect.counted = &r.counted;
  times = read_status_file(e, con, s);
  if (!s.skip_user_log) {
    const std::optional<log_pass> pass =
        read_user_log(e, con, s.user_log, times.user_log.gate, r.collect, *r.downloads);
    if (!pass) return false;
    times.user_log.last = pass->last;
  }
  if (s.mailer != mailer_type::none) {
    times.mailer.last = read_mailer_log(e, con, s, times.mailer.gate, r.collect, *r.downloads).last;
  }
  return true;
}

// A download log that cannot be added to: named, with its reason, and the
// run ends with 2. Its lines are not added later in the run.
void download_log_failed(env& e, console& con, run_state& r, const io_status& status) {
  const std::string& path = r.s.download_log;
  con.err_system("* Unable to write: " + path, status);
  explain_unopened(con, e, path, status);
  r.counted = {};
  r.warned = true;
}

// The download log's size before the changes of the run: its lines are
// added after it once, however often the adding is tried. A log that cannot
// be measured is not added to.
void measure_download_log(env& e, console& con, run_state& r) {
  if (r.counted.empty()) return;
  const io_status measured = file_size(e, host_path(e, r.s.download_log), &r.download_log_size);
  if (!measured.ok()) download_log_failed(e, con, r, measured);
}

// After the status file: the counted entries are the run's for good.
void append_download_log(env& e, console& con, run_state& r) {
  const std::string& path = r.s.download_log;
  if (r.counted.empty()) return;
  con.progress("Writing download log  : %s\n", path.c_str());
  const io_status written = append_once(e, host_path(e, path), r.counted.text(), r.download_log_size);
  if (!written.ok()) download_log_failed(e, con, r, written);
}

}  // namespace

int run_tallier(env& e, console& con, int argc, char** argv) {
  run_state r;
  // The switches say nothing until the banner, and --version says only what
  // a script asks for.
  const switch_outcome switches = read_switches(argc, argv, r.s, r.held);
  if (switches == switch_outcome::version) {
    con.out("TALLIER 1.0\n");
    return 0;
  }
  con.out("\n");
  con.out("\n");
  con.progress("TALLIER 1.0\n");
  con.out("\n");

  if (std::optional<int> code = initialize(e, con, switches, r)) return *code;
  const settings& s = r.s;
  report_modes(con, s);
  load_top_ignore(e, con, r);

  // A strip run counts nothing: the next run counts from the saved times.
  saved_times times;
  if (!s.strip_counts && !count_downloads(e, con, r, times)) return 1;

  // The listings: those of the area file, then those of the include list.
  std::vector<listing_job> jobs;
  if (s.walk_area_file && !s.listings_named) {
    con.progress("Reading Area File             : %s\n", s.area_file.c_str());
    jobs = area_listings(e, con, s);
  }
  for (listing_job& job : included_listings(s)) jobs.push_back(std::move(job));
  listing_run listings(e, con, s, *r.downloads, *r.top);
  count_t hits = 0;
  for (const listing_job& job : jobs) hits = saturating_add(hits, visit_listing(listings, job));

  if (s.strip_counts) {
    con.progress("Count fields removed  : %u.\n", hits);
  } else {
    con.progress("File counts updated   : %u/%u.\n", hits, r.downloads->file_count());
    r.top->sort_for_report();
    measure_download_log(e, con, r);
    if (!write_top_report(e, con, s, *r.top)) r.warned = true;
    if (write_status_file(e, con, s, times)) append_download_log(e, con, r);
  }
  con.progress("End of processing.\n");
  return r.warned ? 2 : 0;
}

int run_tallier(int argc, char** argv) {
  console con(stdout, stderr, console_mark(stdout));
  // TALLIER_NO_EXCHANGE, a test and diagnostic switch: any value but "" and
  // "0" makes the run put listings in place by the three renames, as on a
  // file system without an atomic exchange.
  const char* no_exchange = std::getenv("TALLIER_NO_EXCHANGE");
  const bool forced =
      no_exchange != nullptr && *no_exchange != '\0' && std::strcmp(no_exchange, "0") != 0;
  no_exchange_env without_exchange(env::system());
  int code = run_tallier(forced ? without_exchange : env::system(), con, argc, argv);
  con.flush();
  return code;
}

}  // namespace tallier

#include "run/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "collect/collect_state.h"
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
};

// The start-up of a run. Returns the exit code when the run ends here.
std::optional<int> initialize(env& e, console& con, int argc, char** argv, run_state& r) {
  std::string clock_error;
  if (!time_of_run(e, &r.system_time, &clock_error)) {
    con.err("%s", clock_error.c_str());
    return 1;
  }
  r.collect.run_date = local_breakdown(r.system_time);

  if (!read_switches(argc, argv, r.s, r.held)) {
    show_usage(con, r.s);
    return 1;
  }
  con.progress("TALLIER begin execution on    : %s\n", time_text(r.system_time).c_str());
  if (!read_config(e, con, r.s.config_file, r.s)) return 1;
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
}

}  // namespace

int run_tallier(env& e, console& con, int argc, char** argv) {
  con.out("\n");
  con.out("\n");
  con.progress("TALLIER 1.0\n");
  con.out("\n");

  run_state r;
  if (std::optional<int> code = initialize(e, con, argc, argv, r)) return *code;
  const settings& s = r.s;
  report_modes(con, s);

  // The logs: what each counts goes into the download table, and the last
  // time each examined is kept for the next run.
  saved_times times = read_status_file(e, con, s);
  if (!s.skip_user_log) {
    const std::optional<log_pass> pass =
        read_user_log(e, con, s.user_log, times.user_log.gate, r.collect, *r.downloads);
    if (!pass) return 1;
    times.user_log.last = pass->last;
  }
  if (s.mailer != mailer_type::none) {
    times.mailer.last = read_mailer_log(e, con, s, times.mailer.gate, r.collect, *r.downloads).last;
  }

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

  con.progress("File counts updated   : %u/%u.\n", hits, r.downloads->file_count());
  r.top->sort_for_report();
  write_top_report(e, con, s, *r.top);
  write_status_file(e, con, s, times);
  con.progress("End of processing.\n");
  return 0;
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

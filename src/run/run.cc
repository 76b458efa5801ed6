#include "run/run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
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
#include "core/owed_ledger.h"
#include "core/path_split.h"
#include "platform/clock.h"
#include "platform/commit.h"
#include "platform/dos_path.h"
#include "platform/dos_text.h"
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

// The files of the commit, beside the status file: DOS names for the
// console, host paths to open.
struct commit_files {
  std::string lock, journal, ledger;
  std::string lock_host, journal_host, ledger_host;
};

commit_files beside_status_file(env& e, const settings& s) {
  std::string path = s.status_file, dir, name, ext;
  split_path(path, dir, name, ext);
  commit_files f;
  f.lock = dir + "TALLIER.LCK";
  f.journal = dir + "TALLIER.JNL";
  f.ledger = dir + "TALLIER.OWE";
  f.lock_host = host_path(e, f.lock);
  f.journal_host = host_path(e, f.journal);
  f.ledger_host = host_path(e, f.ledger);
  return f;
}

// Finishes the run whose journal is found. False when a journal is there
// and cannot be finished: counting on would count its downloads again.
bool finish_interrupted_run(env& e, console& con, const commit_files& files, bool* failed) {
  journal j;
  io_status error;
  switch (read_journal(e, files.journal_host, &j, &error)) {
    case journal_read::none:
      if (error.ok()) return true;
      con.err_system("* Unable to read: " + files.journal, error);
      return false;
    case journal_read::incomplete:
      // Written in one step, a journal is whole or was never the record of
      // a run: nothing of it was done.
      con.err("* Incomplete journal ignored: %s\n", files.journal.c_str());
      e.remove(files.journal_host);
      return true;
    case journal_read::whole:
      break;
  }
  con.progress("Completing interrupted run    : %s\n", files.journal.c_str());
  const commit_outcome outcome = apply_journal(e, con, files.journal_host, j);
  *failed = *failed || outcome.failed;
  return outcome.finished;
}

// The owed ledger; false when it exists and cannot be read.
bool read_ledger(env& e, console& con, const commit_files& files, owed_ledger* ledger) {
  std::unique_ptr<sequential_file> file;
  const io_status opened = e.open_sequential(files.ledger_host, &file);
  if (opened.error == ENOENT) return true;
  std::string text;
  if (opened.ok()) {
    dos_text_reader reader(*file);
    std::string_view line;
    bool newline = false;
    while (reader.read_line(&line, &newline)) text.append(line).push_back('\n');
    if (reader.status().ok()) {
      *ledger = owed_ledger(text);
      return true;
    }
  }
  con.err("* Unable to open: %s for input!\n", files.ledger.c_str());
  return false;
}

void discard_prepared(env& e, const std::vector<pending_exchange>& exchanges) {
  for (const pending_exchange& x : exchanges) e.remove(x.prepared);
}

// One run at a time: a second one would count the same downloads again.
// Takes the lock and finishes an interrupted run; the exit code when the
// run ends here.
std::optional<int> take_run_lock(env& e, console& con, const commit_files& files,
                                 std::unique_ptr<file_lock>* lock, bool* failed) {
  const io_status locked = e.lock_file(files.lock_host, lock);
  if (locked.error == EWOULDBLOCK) {
    con.err("* Another run of TALLIER holds the lock: %s\n", files.lock.c_str());
    return 1;
  }
  if (!locked.ok()) {
    con.err_system("* Unable to lock: " + files.lock, locked);
    return 1;
  }
  if (!finish_interrupted_run(e, con, files, failed)) return 2;
  return std::nullopt;
}

// Everything the normal mode changes, through the journal: the exchanges of
// the listings, the top list, the status file and the owed ledger. True when
// something failed or counts are owed.
bool commit_run(env& e, console& con, const commit_files& files, const owed_ledger& ledger,
                listing_results& results, pending_write top, pending_write status) {
  // Every prepared listing is durable before the journal that names it.
  const bool lost = !make_prepared_durable(e, con, results.exchanges, results.owed);
  journal j;
  j.exchanges = std::move(results.exchanges);
  j.writes.push_back(std::move(top));
  j.writes.push_back(std::move(status));
  const std::set<std::string>& settled = results.settled;
  j.ledger = {files.ledger_host, files.ledger,
              ledger.text_without([&](const std::string& l) { return settled.count(l) != 0; }) +
                  results.owed,
              true};
  if (const io_status written = write_journal(e, files.journal_host, j); !written.ok()) {
    discard_prepared(e, j.exchanges);
    con.err_system("* Unable to write: " + files.journal, written);
    return true;
  }
  const commit_outcome outcome = apply_journal(e, con, files.journal_host, j);
  return outcome.failed || outcome.owed || lost;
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

  const bool commits = !s.no_update && !s.test_mode;
  const commit_files files = beside_status_file(e, s);
  // Anything that held work back or could lose it ends the run with 2.
  bool failed = false;
  std::unique_ptr<file_lock> lock;
  if (!s.no_update) {
    if (std::optional<int> code = take_run_lock(e, con, files, &lock, &failed)) return *code;
  }
  owed_ledger ledger;
  if (!read_ledger(e, con, files, &ledger)) return 1;

  // The logs: what each counts goes into the download table, and the last
  // time each examined is kept for the next run.
  saved_times times = read_status_file(e, con, s);
  failed = failed || times.failed;
  if (!s.skip_user_log) {
    const std::optional<log_pass> pass =
        read_user_log(e, con, s.user_log, times.user_log.gate, r.collect, *r.downloads);
    if (!pass) return 1;
    times.user_log.last = pass->last;
    failed = failed || pass->failed;
  }
  std::string mailer_log = s.mailer_log;
  if (s.mailer != mailer_type::none) {
    const log_pass pass = read_mailer_log(e, con, s, times.mailer.gate, r.collect, *r.downloads);
    failed = failed || pass.failed;
    if (pass.opened) {
      times.mailer.last = pass.last;
    } else {
      // Nothing of the log was read: the next run goes on where the last
      // one that read it stopped.
      mailer_log = times.mailer_name;
      times.mailer.last = times.mailer_saved;
    }
  }

  // The listings: those of the area file, then those of the include list.
  std::vector<listing_job> jobs;
  bool listings_known = true;
  if (s.walk_area_file && !s.listings_named) {
    con.progress("Reading Area File             : %s\n", s.area_file.c_str());
    area_walk walk = area_listings(e, con, s);
    jobs = std::move(walk.jobs);
    listings_known = walk.whole;
  }
  for (listing_job& job : included_listings(s)) jobs.push_back(std::move(job));
  listing_run listings(e, con, s, *r.downloads, *r.top);
  listings.ledger = &ledger;
  count_t hits = 0;
  for (const listing_job& job : jobs) hits = saturating_add(hits, visit_listing(listings, job));
  listings.release_buffers();
  listing_results& results = listings.results;
  failed = failed || results.failed;

  con.progress("File counts updated   : %u/%u.\n", hits, r.downloads->file_count());
  // With the settings or the set of listings unknown, or not one listing
  // opened, writing the status file would lose the downloads of the run.
  if (s.config_failed || !listings_known || (results.listings > 0 && results.opened == 0)) {
    discard_prepared(e, results.exchanges);
    con.err("* Nothing saved: the next run counts these downloads again\n");
    con.progress("End of processing.\n");
    return 2;
  }
  r.top->sort_for_report();
  con.progress("Writing topfiles list : %s\n", s.top_report.c_str());
  pending_write top{host_path(e, s.top_report), s.top_report, top_report_text(s, *r.top), false};
  if (!commits) {
    if (!write_whole_file(e, con, top, top.text)) failed = true;
    failed = failed || !ledger.empty();
  } else {
    con.progress("Writing status file   : %s\n", s.status_file.c_str());
    pending_write status{host_path(e, s.status_file), s.status_file,
                         status_file_text(s.user_log, mailer_log, times), true};
    failed = commit_run(e, con, files, ledger, results, std::move(top), std::move(status)) || failed;
  }
  con.progress("End of processing.\n");
  return failed ? 2 : 0;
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

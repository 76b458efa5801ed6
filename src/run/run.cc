#include "run/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "collect/collect_state.h"
#include "collect/download_record.h"
#include "collect/download_table.h"
#include "collect/mailer_log.h"
#include "collect/status_file.h"
#include "collect/user_log.h"
#include "commit/commit.h"
#include "commit/commit_files.h"
#include "commit/commit_plan.h"
#include "commit/log_append.h"
#include "core/outcome.h"
#include "core/owed_ledger.h"
#include "core/run_mode.h"
#include "core/settings.h"
#include "listing/area_walk.h"
#include "listing/include_list.h"
#include "listing/listing_job.h"
#include "listing/listing_pass.h"
#include "listing/listing_run.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/stop_signals.h"
#include "run/check_run.h"
#include "run/command_line.h"
#include "run/config_file.h"
#include "run/exit_status.h"
#include "top/download_days.h"
#include "top/top_ansi.h"
#include "top/top_html.h"
#include "top/top_report.h"
#include "top/top_table.h"

namespace tallier {
namespace {

// What a run gathers on its way, under its settings, which are read-only
// once start-up is over, and its mode, settled from them then.
struct run_state {
  run_state(const settings& config, run_mode mode, calendar_time now)
      : config(config), mode(mode), system_time(now) {}

  const settings& config;
  const run_mode mode;
  const calendar_time system_time;
  collect_state collect;
  std::optional<download_table> downloads;
  std::optional<top_table> top;
  download_record counted;  // the lines of the download log
  saved_times times;        // of the status file, then of the logs read
  std::string mailer_log;   // the mailer log's name the status file keeps
  // The worst outcome of the phases so far: anything that held work back or
  // could lose it, and every warning (a list that could not be read), ends
  // the run with exit status 2.
  outcome result = outcome::done;

  void take(outcome o) { result = worse(result, o); }
};

// The tables of the run, made once; a table there is no memory for ends
// the run before it has done anything.
outcome make_tables(console& con, run_state& r) {
  try {
    r.downloads.emplace(r.config.max_downloads);
    r.top.emplace(r.config.top_size);
  } catch (const std::bad_alloc&) {
    con.err(r.downloads ? "* Unable to allocate memory for topfiles list!\n"
                        : "* Unable to allocate memory for internal file list!\n");
    return outcome::fatal;
  }
  return outcome::done;
}

void report_start(console& con, const settings& s, const held_switches& held) {
  if (s.insert_column != 0) {
    con.progress("Insert at column           : %d\n", s.insert_column);
  }
  if (!s.skip_file_dates) con.progress("Finding file description immediately after filename\n");
  if (held.no_mailer) con.progress("Not reading mailer log file\n");
  if (s.skip_user_log) con.progress("Not reading Maximus log file\n");
}

void report_modes(console& con, const run_state& r) {
  const settings& s = r.config;
  switch (r.mode.changes) {
    case run_changes::nothing:
      con.progress("DRY RUN: nothing will be written, created or locked.\n");
      break;
    case run_changes::top_lists:
      con.progress("FILES listings will not be modified.\n");
      break;
    case run_changes::backups:
      con.progress("TEST MODE: only .BAK files will be written.\n");
      break;
    case run_changes::commit:
      if (s.delete_backups) con.progress("*.BAK files will be deleted.\n");
      break;
  }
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
  if (r.mode.strips()) con.progress("Removing the counts from the listings.\n");
}

// The names kept out of the top list, from the keywords and the list files.
void load_top_ignore(env& e, console& con, run_state& r) {
  top_ignore_files& ignored = r.top->ignored_names();
  for (const std::string& name : r.config.top_ignored_names) ignored.add(name);
  for (const std::string& list : r.config.top_ignore_lists) {
    const std::string host = host_path(e, list);
    const io_status read = ignored.add_list_file(e, host);
    if (!read.ok()) {
      report_file_error(con, e, "* Unable to read: " + list, list, host, read);
      r.take(outcome::went_on);
    }
  }
}

// The lines of the download log, to be added as a step of the commit; none
// when there are no lines. A log that cannot be measured is not added to:
// its lines could not be told from a later run's.
std::optional<pending_append> download_log_lines(env& e, console& con, run_state& r) {
  const std::string& path = r.config.download_log;
  if (r.counted.empty()) return std::nullopt;
  pending_append lines{host_path(e, path), path, r.counted.text(), 0};
  log_end end;
  const io_status measured = find_log_end(e, lines.path, &end);
  lines.size_before = end.size;
  // A line cut by an earlier failure stays cut; the new ones stand whole.
  if (end.cut) lines.text.insert(0, "\r\n");
  if (!measured.ok()) {
    report_file_error(con, e, "* Unable to write: " + path, path, lines.path, measured);
    r.take(outcome::went_on);
    return std::nullopt;
  }
  con.progress("Writing download log  : %s\n", path.c_str());
  return lines;
}

// The time a log pass leaves for the next run. Once the table is full no
// entry is counted, so the time parsed last is that of the last second the
// pass counted whole; a pass that counted none with the table full keeps
// the time it had, so that the next run counts its entries.
tm_record time_after_pass(const log_pass& pass, const download_table& table, const tm_record& saved) {
  const bool counted_none = pass.counts.ignored == pass.counts.total;
  return table.full() && counted_none ? saved : pass.last;
}

// Saves in `saved` the time a log's pass leaves, but never one before the
// time the run before saved, since the next run would count again what was
// counted: then the later of the saved time and the latest entry counted. A
// log that read no entry (emptied, or unreadable) keeps its time; one whose
// entries went back (the clock of this run or the log was set back) says so
// on standard error, and the run goes on past it.
outcome save_forward(console& con, const std::string& log, log_time& saved, const log_pass& pass,
                     const download_table& table, collect_state& st) {
  const calendar_time counted = std::exchange(st.latest_counted_time, 0);
  const tm_record next = time_after_pass(pass, table, saved.last);
  tm_record converted = next;
  if (saved.gate <= 0 || make_calendar_time(converted) >= saved.gate) {
    saved.last = next;
    return outcome::done;
  }
  if (counted > saved.gate) saved.last = st.latest_counted;
  if (pass.counts.total == 0) return outcome::done;
  con.err("* Saved time kept for %s: its last entry is older than the last run's, %s\n", log.c_str(),
          time_text(saved.gate).c_str());
  con.err("  the clock of this run or the log went back; nothing is counted twice\n");
  return outcome::went_on;
}

// The logs: what each counts goes into the download table, and the last
// time each examined is kept for the next run. Fatal when the user log
// cannot be opened; held back when the status file exists and cannot be
// read: saving would make the counts of every download since the logs began
// permanent.
outcome read_logs(env& e, console& con, run_state& r) {
  const settings& s = r.config;
  // The download log gets the entries of a run that keeps its counts.
  if (r.mode.commits() && !s.download_log.empty()) r.collect.counted = &r.counted;
  r.times = read_status_file(e, con, s);
  outcome result = r.times.failed ? outcome::held_back : outcome::done;
  if (!s.skip_user_log) {
    const log_pass pass = read_user_log(e, con, s.user_log, r.times.user_log.gate, r.collect, *r.downloads);
    if (!pass.opened) return outcome::fatal;
    result = worse(result, save_forward(con, s.user_log, r.times.user_log, pass, *r.downloads, r.collect));
    result = worse(result, pass.result);
  }
  if (s.mailer != mailer_type::none) {
    const log_pass pass = read_mailer_log(e, con, s, r.times.mailer.gate, r.collect, *r.downloads);
    result = worse(result, pass.result);
    if (pass.opened) {
      result = worse(result, save_forward(con, s.mailer_log, r.times.mailer, pass, *r.downloads, r.collect));
    } else {
      // Nothing of the log was read: the next run goes on where the last
      // one that read it stopped.
      r.mailer_log = r.times.mailer_name;
      r.times.mailer.last = r.times.mailer_saved;
    }
  }
  // A full table defers downloads to the next run.
  return worse(result, went_on_unless(!r.downloads->full()));
}

// The listings of the run in order: those of the area file, then those of
// the include list. `known` is false when the area file could not be read
// whole, so the run cannot tell which listings it owes.
struct run_listings {
  std::vector<listing_job> jobs;
  bool known = true;
};

run_listings listings_of_run(env& e, console& con, const settings& s) {
  run_listings listings;
  if (s.walk_area_file && !s.listings_named()) {
    con.progress("Reading Area File             : %s\n", s.area_file.c_str());
    area_walk walk = area_listings(e, con, s);
    listings.jobs = std::move(walk.jobs);
    listings.known = walk.whole;
  }
  for (listing_job& job : included_listings(s)) listings.jobs.push_back(std::move(job));
  return listings;
}

// The text of the web page. With a download log kept, its chart counts the
// log's lines and those of this run, which the commit adds to it.
std::string html_page_text(env& e, console& con, run_state& r) {
  const settings& s = r.config;
  std::optional<download_days> days;
  if (!s.download_log.empty()) {
    days.emplace(r.collect.run_date, s.top_html_days);
    const std::string host = host_path(e, s.download_log);
    if (const io_status read = read_download_days(e, host, *days); read.ok()) {
      days->add_lines(r.counted.text());
    } else {
      report_file_error(con, e, "* Unable to read: " + s.download_log, s.download_log, host, read);
      r.take(outcome::went_on);
      days.reset();
    }
  }
  return html_top_page(s, *r.top, r.system_time, days ? &*days : nullptr);
}

// The files a run writes whole: the top lists, and for a run that commits
// the status file.
std::vector<pending_write> whole_files(env& e, console& con, run_state& r) {
  const settings& s = r.config;
  r.top->sort_for_report();
  con.progress("Writing topfiles list : %s\n", s.top_report.c_str());
  std::vector<pending_write> writes;
  writes.push_back({host_path(e, s.top_report), s.top_report, top_report_text(s, *r.top), false});
  if (!s.top_ansi.empty()) {
    con.progress("Writing ANSI top list : %s\n", s.top_ansi.c_str());
    writes.push_back({host_path(e, s.top_ansi), s.top_ansi, ansi_top_text(s, *r.top), false});
  }
  if (!s.top_html.empty()) {
    con.progress("Writing HTML top list : %s\n", s.top_html.c_str());
    writes.push_back({host_path(e, s.top_html), s.top_html, html_page_text(e, con, r), false});
  }
  if (r.mode.commits()) {
    con.progress("Writing status file   : %s\n", s.status_file.c_str());
    writes.push_back({host_path(e, s.status_file), s.status_file,
                      status_file_text(s.user_log, r.mailer_log, r.times), true});
  }
  // The tables are done with: their memory goes before the journal, which
  // holds the texts once more, is made. The texts keep only their size.
  r.top.reset();
  r.downloads.reset();
  for (pending_write& w : writes) w.text.shrink_to_fit();
  return writes;
}

// The end of the run's changes. A run that commits puts everything through
// the journal; a test-mode or no-update run writes only the top lists, and
// a dry run nothing at all. A strip run commits its listings alone (their
// owed counts go with them).
void commit_or_write(env& e, console& con, const commit_files& files, const owed_ledger& ledger,
                     listing_results& results, run_state& r) {
  std::vector<pending_write> writes;
  if (!r.mode.strips() && !r.mode.dry()) writes = whole_files(e, con, r);
  if (!r.mode.commits()) {
    for (const bool written : write_whole_files(e, con, writes)) r.take(went_on_unless(written));
    r.take(went_on_unless(ledger.empty()));
    report_owed(con, files, ledger);
    return;
  }
  commit_plan plan;
  plan.exchanges = std::move(results.exchanges);
  plan.writes = std::move(writes);
  if (std::optional<pending_append> lines = download_log_lines(e, con, r)) {
    plan.appends.push_back(std::move(*lines));
  }
  plan.owed = std::move(results.owed);
  plan.settled = std::move(results.settled);
  owed_ledger owed;
  r.take(commit_run(e, con, files, ledger, std::move(plan), &owed));
  report_owed(con, files, owed);
}

// A run asked to stop ends at a safe point: before anything of it was
// saved, or once its commit is made.
exit_status stopped(console& con, int signal_number, bool saved) {
  const std::string name(stop_signal_name(signal_number));
  if (saved) {
    con.err("* Stopped by %s after the changes of this run were saved\n", name.c_str());
    con.err("  The next run counts from where this one ended.\n");
  } else {
    con.err("* Stopped by %s before any change was saved\n", name.c_str());
    con.err("  Nothing of this run was kept: the next run counts these downloads again.\n");
  }
  return exit_status_of_signal(signal_number);
}

exit_status end_of_run(console& con, const run_state& r) {
  if (r.mode.dry()) con.progress("Dry run: nothing was written.\n");
  con.progress("End of processing.\n");
  return exit_status_of(r.result);
}

// The end of start-up: the tables and the start-up report.
outcome open_run(env& e, console& con, const held_switches& held, run_state& r) {
  r.collect.run_date = local_breakdown(r.system_time);
  con.progress("Available memory              : %llu bytes\n",
               static_cast<unsigned long long>(e.available_memory()));
  if (make_tables(con, r) == outcome::fatal) return outcome::fatal;
  report_start(con, r.config, held);
  return outcome::done;
}

// The run lock (none for a dry run, which only describes a pending journal)
// and the owed ledger. Held back or fatal when the run stops here.
outcome lock_and_read_ledger(env& e, console& con, const commit_files& files, run_state& r,
                             std::unique_ptr<file_lock>* lock, owed_ledger* ledger) {
  // Every mode but a dry run writes a top list: with the lock held and a
  // pending journal finished first, the counts it shows are those the
  // listings hold.
  if (r.mode.dry()) {
    report_pending_journal(e, con, files);
  } else {
    const outcome locked = take_run_lock(e, con, files, lock);
    if (locked >= outcome::held_back) return locked;
    r.take(locked);
  }
  if (const outcome read = read_ledger(e, con, files, ledger); read != outcome::done) return read;
  r.take(went_on_unless(ledger->unreadable().empty()));
  return outcome::done;
}

void report_nothing_saved(console& con) {
  con.err("* Nothing saved: the next run counts these downloads again\n");
}

// The closing count line and, for a run that counts, what keeps it from
// saving anything. True when nothing is saved: the prepared listings are
// removed and the reason told.
bool nothing_saved(env& e, console& con, const run_listings& listings, count_t hits,
                   listing_results& results, run_state& r) {
  if (r.mode.strips()) {
    con.progress("Count fields removed  : %u.\n", hits);
    return false;
  }
  con.progress("File counts updated   : %u/%u.\n", hits, r.downloads->file_count());
  // With the set of listings unknown, or not one listing opened, writing
  // the status file would lose the downloads of the run.
  if (!listings.known || (results.listings > 0 && results.opened == 0)) r.take(outcome::held_back);
  if (r.result == outcome::held_back) {
    discard_prepared(e, results.exchanges);
    report_nothing_saved(con);
    return true;
  }
  // Without the status file every download of the logs was counted: into
  // listings that hold counts already, that counts them twice.
  if (status_file_elsewhere(r.times, results.counted_before)) {
    discard_prepared(e, results.exchanges);
    report_status_file_elsewhere(e, con, r.config, "* Nothing saved");
    r.take(outcome::held_back);
    return true;
  }
  return false;
}

// The run once start-up is over: the phases in their fixed order.
exit_status run_phases(env& e, console& con, run_state& r) {
  const settings& s = r.config;
  report_modes(con, r);
  // Held back from the start (a configuration read only in part): the
  // settings are not known to be the sysop's, so no mode touches the board,
  // not even with backups or a top list.
  if (r.result == outcome::held_back) {
    report_nothing_saved(con);
    return end_of_run(con, r);
  }
  load_top_ignore(e, con, r);

  const commit_files files = beside_status_file(e, s);
  std::unique_ptr<file_lock> lock;
  owed_ledger ledger;
  if (const outcome opened = lock_and_read_ledger(e, con, files, r, &lock, &ledger);
      opened != outcome::done) {
    return exit_status_of(opened);
  }

  // A strip run counts nothing: the next run counts from the saved times.
  r.mailer_log = s.mailer_log;
  if (!r.mode.strips()) {
    const outcome read = read_logs(e, con, r);
    if (read == outcome::fatal) return exit_status::fatal;
    r.take(read);
  }
  if (const int signal_number = stop_signal()) return stopped(con, signal_number, false);

  const run_listings listings = listings_of_run(e, con, s);
  // Only a run that was killed leaves new files behind.
  if (lock && lock->last_holder_unfinished()) remove_orphaned_files(e, files, s, listings.jobs);
  listing_run pass(e, con, s, r.mode, *r.downloads, *r.top, &ledger);
  const count_t hits = rewrite_listings(pass, listings.jobs);
  listing_results& results = pass.results;
  if (const int signal_number = stop_signal()) {
    discard_prepared(e, results.exchanges);
    return stopped(con, signal_number, false);
  }
  r.take(went_on_unless(!results.failed));
  if (nothing_saved(e, con, listings, hits, results, r)) return end_of_run(con, r);

  // Once begun, the commit is carried through: it is quick, and a journal
  // left half done would only be finished by the next run.
  commit_or_write(e, con, files, ledger, results, r);
  // A dry run saves nothing, before its end or at it.
  if (const int signal_number = stop_signal()) return stopped(con, signal_number, !r.mode.dry());
  return end_of_run(con, r);
}

}  // namespace

int run_tallier(env& e, console& con, int argc, char** argv) {
  settings s;
  held_switches held;
  // The switches say nothing until the banner, and --version and --help
  // say only what was asked for.
  const switch_outcome switches = read_switches(argc, argv, s, held);
  if (switches == switch_outcome::version) {
    con.out("TALLIER 1.0\n");
    return exit_code(exit_status::done);
  }
  if (switches == switch_outcome::help) {
    show_help(con);
    return exit_code(exit_status::done);
  }
  // A quiet run keeps its report to itself; the usage text is still shown.
  if (switches == switch_outcome::run && held.quiet) con.keep_quiet();
  con.out("\n");
  con.out("\n");
  con.progress("TALLIER 1.0\n");
  con.out("\n");

  calendar_time now = 0;
  std::string clock_error;
  if (!time_of_run(e, &now, &clock_error)) {
    con.err("%s", clock_error.c_str());
    return exit_code(exit_status::fatal);
  }
  for (const std::string& arg : held.unknown) con.err("* Unknown switch ignored: %s\n", arg.c_str());
  if (switches != switch_outcome::run) {
    show_usage(con, s);
    return exit_code(exit_status::fatal);
  }
  con.progress("TALLIER begin execution on    : %s\n", time_text(now).c_str());
  const outcome config = read_config(e, con, s.config_file, s);
  if (config == outcome::fatal) return exit_code(exit_status::fatal);
  // A misspelt word would make the run another than the one asked for (a
  // preview that commits, an area that should be left alone): every such
  // word is named, and nothing is read, created or locked.
  const bool unknown_words = config == outcome::went_on || !held.unknown.empty();
  if (unknown_words && !held.check) {
    con.err("* Nothing done: correct the words named above and run again.\n");
    return exit_code(exit_status::fatal);
  }
  apply_held_switches(held, s);
  run_state r(s, mode_of(s), now);
  // A configuration read only in part holds back every mode, a strip run's
  // too: the keywords it lacks may be those that keep listings out of it.
  r.take(config);
  if (open_run(e, con, held, r) == outcome::fatal) return exit_code(exit_status::fatal);
  if (held.check) return exit_code(check_configuration(e, con, s, r.mode, unknown_words));
  return exit_code(run_phases(e, con, r));
}

int run_tallier(int argc, char** argv) {
  // The report reaches a file line by line, so that a run that is stopped
  // leaves it whole up to the stop.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  catch_stop_signals();
  console con(stdout, stderr, console_mark());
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

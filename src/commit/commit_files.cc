#include "commit/commit_files.h"

#include <cerrno>
#include <set>
#include <string_view>

#include "core/path_split.h"
#include "platform/dos_path.h"
#include "platform/dos_text.h"
#include "platform/file_links.h"
#include "platform/host_directory.h"
#include "platform/temporary_files.h"

namespace tallier {
namespace {

// Removes, in the directory of each file of `host_files` (after its links,
// where its new files are made), every file with a temporary name that is a
// regular file of the effective user.
void remove_orphaned_temporaries(env& e, const std::vector<std::string>& host_files) {
  std::set<std::string> dirs;
  for (const std::string& path : host_files) {
    if (path.empty()) continue;
    std::string target;
    if (!follow_links(e, path, &target).ok() || target.empty()) target = path;
    dirs.emplace(host_directory(target));
  }
  std::vector<std::string> names;
  for (const std::string& dir : dirs) {
    if (!e.list_dir(dir, &names).ok()) continue;
    for (const std::string& name : names) {
      // A file that is not the user's, or no longer there, stays as it is.
      if (is_temporary_name(name)) e.remove_if_owned(dir + name);
    }
  }
}

// Finishes the run whose journal is found. Held back when a journal is
// there and cannot be finished: counting on would count its downloads again.
outcome finish_interrupted_run(env& e, console& con, const commit_files& files) {
  journal j;
  io_status error;
  switch (read_journal(e, files.journal_host, &j, &error)) {
    case journal_read::none:
      if (error.ok()) return outcome::done;
      report_file_error(con, e, "* Unable to read: " + files.journal, files.journal,
                        files.journal_host, error);
      return outcome::held_back;
    case journal_read::incomplete:
      // Written in one step, a journal is whole or was never the record of
      // a run: nothing of it was done.
      con.err("* Incomplete journal ignored: %s\n", files.journal.c_str());
      e.remove(files.journal_host);
      return outcome::done;
    case journal_read::whole:
      break;
  }
  con.progress("Completing interrupted run    : %s\n", files.journal.c_str());
  const commit_outcome applied = apply_journal(e, con, files.journal_host, j);
  if (!applied.finished) return outcome::held_back;
  return went_on_unless(!applied.failed);
}

}  // namespace

void report_pending_journal(env& e, console& con, const commit_files& files) {
  journal j;
  io_status error;
  switch (read_journal(e, files.journal_host, &j, &error)) {
    case journal_read::none:
      if (!error.ok()) {
        report_file_error(con, e, "* Unable to read: " + files.journal, files.journal, files.journal_host,
                          error);
      }
      return;
    case journal_read::incomplete:
      con.err("* Incomplete journal, which the next run removes: %s\n", files.journal.c_str());
      return;
    case journal_read::whole:
      break;
  }
  con.progress("Interrupted run to complete   : %s\n", files.journal.c_str());
  for (const pending_exchange& x : j.exchanges) con.out("      puts in place: %s\n", x.listing_name.c_str());
  for (const pending_write& w : j.writes) con.out("      writes: %s\n", w.name.c_str());
  for (const pending_append& a : j.appends) con.out("      adds lines to: %s\n", a.name.c_str());
  con.out("      The next run completes it first; what follows is the board as it stands.\n");
}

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

void remove_orphaned_files(env& e, const commit_files& files, const settings& s,
                           const std::vector<listing_job>& jobs) {
  if (e.exists(files.journal_host)) return;
  std::vector<std::string> written{files.journal_host, host_path(e, s.status_file),
                                   host_path(e, s.top_report)};
  if (!s.top_ansi.empty()) written.push_back(host_path(e, s.top_ansi));
  if (!s.top_html.empty()) written.push_back(host_path(e, s.top_html));
  for (const listing_job& job : jobs) {
    if (!job.excluded) written.push_back(host_path(e, job.listing));
  }
  remove_orphaned_temporaries(e, written);
}

outcome read_ledger(env& e, console& con, const commit_files& files, owed_ledger* ledger) {
  std::unique_ptr<sequential_file> file;
  // Only a ledger this user alone wrote can say what a run adds.
  const io_status opened = e.open_private(files.ledger_host, &file);
  if (opened.error == ENOENT) return outcome::done;
  std::string text;
  io_status read = opened;
  if (opened.ok()) {
    dos_text_reader reader(*file);
    std::string_view line;
    bool newline = false;
    while (reader.read_line(&line, &newline)) text.append(line).push_back('\n');
    read = reader.status();
    if (read.ok()) {
      *ledger = owed_ledger(text);
      for (const std::string& line : ledger->unreadable()) {
        con.err("* Unreadable line kept in %s, its section unpaid: %s\n", files.ledger.c_str(), line.c_str());
      }
      return outcome::done;
    }
  }
  con.err("* Unable to open: %s for input!\n", files.ledger.c_str());
  explain_file_error(con, e, files.ledger, files.ledger_host, read);
  return outcome::held_back;
}

void discard_prepared(env& e, const std::vector<pending_exchange>& exchanges) {
  for (const pending_exchange& x : exchanges) e.remove(x.prepared);
}

outcome take_run_lock(env& e, console& con, const commit_files& files,
                      std::unique_ptr<file_lock>* lock) {
  const io_status locked = e.lock_file(files.lock_host, lock);
  if (locked.error == EWOULDBLOCK) {
    con.err("* Another run of TALLIER holds the lock: %s\n", files.lock.c_str());
    explain_file_error(con, e, files.lock, files.lock_host, locked);
    return outcome::fatal;
  }
  if (!locked.ok()) {
    report_file_error(con, e, "* Unable to lock: " + files.lock, files.lock, files.lock_host, locked);
    return outcome::fatal;
  }
  return finish_interrupted_run(e, con, files);
}

void report_owed(console& con, const commit_files& files, const owed_ledger& owed) {
  owed.for_each_listing([&](const std::string& listing) {
    con.err("* Counts owed to: %s, kept in %s\n", listing.c_str(), files.ledger.c_str());
  });
}

}  // namespace tallier

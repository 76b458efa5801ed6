#include "commit/commit_files.h"

#include <algorithm>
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

// The drive variables of the run: "X <root>" for each drive that has one.
std::string drive_roots(env& e) {
  std::string roots;
  std::string name = "TALLIER_DRIVE_X";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    name.back() = letter;
    const char* root = e.get_env(name.c_str());
    if (root == nullptr || *root == '\0') continue;
    roots += letter;
    roots += ' ';
    roots += root;
    roots += '\n';
  }
  return roots;
}

// The paths of a journal found in a board that was moved (its directory is
// the one the journal was written in, reached under another path): each
// path below the root a drive had when the journal was written goes below
// the root that drive has now. The ledger's texts name listings by path too.
void follow_moved_drives(env& e, journal& j) {
  std::vector<std::pair<std::string, std::string>> moves;  // old root, root now
  std::string_view drives = j.place.drives;
  while (drives.size() > 2) {
    const size_t nl = drives.find('\n');
    const std::string_view line = drives.substr(0, nl);
    drives.remove_prefix(nl == std::string_view::npos ? drives.size() : nl + 1);
    const std::string name = std::string("TALLIER_DRIVE_") + line[0];
    const char* now = e.get_env(name.c_str());
    if (now != nullptr && *now != '\0' && line.substr(2) != now) moves.emplace_back(line.substr(2), now);
  }
  // The longest root first: a drive may lie below another.
  std::sort(moves.begin(), moves.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  const auto move = [&](std::string& path) {
    for (const auto& [from, to] : moves) {
      if (path.starts_with(from) && (path.size() == from.size() || path[from.size()] == '/' || from.back() == '/')) {
        path.replace(0, from.size(), to);
        return;
      }
    }
  };
  const auto move_sections = [&](std::string& text) {
    std::string moved;
    std::string_view rest = text;
    while (!rest.empty()) {
      const size_t nl = rest.find('\n');
      std::string line(rest.substr(0, nl));
      rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
      if (line.starts_with(ledger_listing_tag)) {
        std::string path = line.substr(ledger_listing_tag.size());
        move(path);
        line = std::string(ledger_listing_tag) + path;
      }
      moved += line;
      moved += '\n';
    }
    text = std::move(moved);
  };
  if (moves.empty()) return;
  for (pending_exchange& x : j.exchanges) {
    for (std::string* path : {&x.listing, &x.backup, &x.swap, &x.prepared}) move(*path);
    move_sections(x.owed);
  }
  for (pending_write& w : j.writes) move(w.path);
  for (pending_append& a : j.appends) move(a.path);
  move_sections(j.ledger.text);
}

// A journal that this run must not finish: the run stops and keeps it,
// saying what it is and what the sysop can do.
void refuse_journal(console& con, const commit_files& files, const char* what, const std::string& why) {
  con.err("* %s kept: %s\n", what, files.journal.c_str());
  con.err("  %s; nothing was counted or changed\n", why.c_str());
  con.err("  each listing that run exchanged holds the new counts and its old text is in its backup (.BAK);"
          " %s still holds the times of the run before\n", files.status.c_str());
  con.err("  to go on: put back from its backup each listing changed since %s was written,"
          " then remove %s and run again\n", files.status.c_str(), files.journal.c_str());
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
    case journal_read::damaged:
      // Renamed into place only when whole, a journal that cannot be read
      // is a damaged record of a run, never "no run".
      refuse_journal(con, files, "Damaged journal",
                     "it cannot be read whole: a run stopped while it changed the listings");
      return outcome::held_back;
    case journal_read::earlier_version:
      refuse_journal(con, files, "Journal of an earlier version",
                     "an earlier version of TALLIER wrote it and this one does not finish it");
      return outcome::held_back;
    case journal_read::whole:
      break;
  }
  file_identity here;
  const std::string dir = directory_to_open(files.journal_host);
  if (const io_status looked = e.identify(dir, &here); !looked.ok()) {
    report_file_error(con, e, "* Unable to read: " + files.journal, files.journal, dir, looked);
    return outcome::held_back;
  }
  if (!here.same_file(j.place.directory)) {
    refuse_journal(con, files, "Journal of another board",
                   "it was written as " + j.place.path + ", for the files of that board, not these (a copy?)");
    return outcome::held_back;
  }
  follow_moved_drives(e, j);
  // The ledger is this board's, wherever the journal says it was.
  j.ledger.path = files.ledger_host;
  j.ledger.name = files.ledger;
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
    case journal_read::damaged:
    case journal_read::earlier_version:
      con.err("* Journal the next run cannot finish, and stops at: %s\n", files.journal.c_str());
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
  f.status = s.status_file;
  const std::string status_host = host_path(e, s.status_file);
  std::string target;
  if (follow_links(e, status_host, &target).ok() && target != status_host) {
    // A link: the files stand beside the file it ends in, shown as host paths.
    const std::string real_dir(host_directory(target));
    const std::vector<std::string> paths = host_entries(e, real_dir, {"TALLIER.LCK", "TALLIER.JNL", "TALLIER.OWE"});
    f.lock_host = f.lock = paths[0];
    f.journal_host = f.journal = paths[1];
    f.ledger_host = f.ledger = paths[2];
    return f;
  }
  f.lock = dir + "TALLIER.LCK";
  f.journal = dir + "TALLIER.JNL";
  f.ledger = dir + "TALLIER.OWE";
  f.lock_host = host_path(e, f.lock);
  f.journal_host = host_path(e, f.journal);
  f.ledger_host = host_path(e, f.ledger);
  return f;
}

journal_place place_of_journal(env& e, const commit_files& files) {
  journal_place place{files.journal_host, {}, drive_roots(e)};
  // Unknown, the place matches none: a later run then refuses the journal.
  e.identify(directory_to_open(files.journal_host), &place.directory);
  return place;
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

#include "commit/commit.h"

#include <cerrno>
#include <memory>
#include <set>

#include "commit/log_append.h"
#include "platform/dos_path.h"
#include "platform/dos_text.h"
#include "platform/host_directory.h"

namespace tallier {
namespace {

enum class exchange_state {
  made,
  old_text_in_swap,  // three renames stopped before the last
  not_made,
  unknown,  // a file could not be looked at: the next run decides
};

// What a path names now: `ok` with its identity, `absent`, or an error
// that leaves it unknown.
enum class probe { ok, absent, unknown };

probe look(env& e, const std::string& path, file_identity* id) {
  const io_status status = e.identify(path, id);
  return status.ok() ? probe::ok : status.error == ENOENT ? probe::absent : probe::unknown;
}

// Whether `path` names the file `id` (any version of it).
bool is_file(env& e, const std::string& path, const file_identity& id) {
  file_identity now;
  return look(e, path, &now) == probe::ok && now.same_file(id);
}

// The three renames of a file system without an atomic exchange, from the
// step `first` on (1: the listing to the swap name), each tried whatever
// became of the one before. None replaces a file; when the second fails
// after the first was made, the first is undone, so that the listing is
// never left missing.
exchange_state rename_three_ways(env& e, console& con, const pending_exchange& x, int first) {
  io_status to_swap;  // made by an earlier run when `first` is 2
  if (first <= 1) {
    to_swap = e.rename_no_replace(x.listing, x.swap);
    if (!to_swap.ok()) con.err_system("* Rename old list to tempfile", to_swap);
  }
  const io_status to_listing = e.rename_no_replace(x.backup, x.listing);
  if (!to_listing.ok()) {
    con.err_system("* Rename updated filelist", to_listing);
    if (to_swap.ok()) {
      // The listing's name is free: the old text goes back under it.
      const io_status back = e.rename_no_replace(x.swap, x.listing);
      if (!back.ok()) {
        con.err_system("* Rename tempfile back to list", back);
        return exchange_state::unknown;
      }
      return exchange_state::not_made;
    }
  }
  const io_status to_backup = e.rename_no_replace(x.swap, x.backup);
  if (!to_backup.ok()) con.err_system("* Rename tempfile to oldlist", to_backup);
  if (!to_listing.ok()) return exchange_state::not_made;
  return to_backup.ok() ? exchange_state::made : exchange_state::old_text_in_swap;
}

// Exchanges the listing with the backup, which holds the new text (with the
// listing's permission bits, owner and group from its creation): in one step
// where the file system can, else by three renames.
exchange_state exchange_with_backup(env& e, console& con, const pending_exchange& x) {
  const io_status exchanged = e.exchange_unflushed(x.listing, x.backup);
  if (exchanged.error == EINVAL || exchanged.error == ENOSYS) return rename_three_ways(e, con, x, 1);
  if (exchanged.ok()) return exchange_state::made;
  // Any other failure leaves both files as they were.
  con.err_system("* Rename updated filelist", exchanged);
  return exchange_state::not_made;
}

// Puts the new text of `x` in the listing's place, or finds it there: each
// step is told apart by the identities of the files, so that a journal
// applied again makes none twice.
exchange_state finish_exchange(env& e, console& con, const pending_exchange& x) {
  file_identity listing, swap;
  const probe has_listing = look(e, x.listing, &listing);
  const probe has_swap = look(e, x.swap, &swap);
  if (has_listing == probe::unknown || has_swap == probe::unknown) return exchange_state::unknown;
  if (has_listing == probe::ok && listing.same_file(x.new_listing)) {
    if (has_swap == probe::ok && swap.same_file(x.old_listing)) {
      const io_status to_backup = e.rename_no_replace(x.swap, x.backup);
      if (!to_backup.ok()) {
        con.err_system("* Rename tempfile to oldlist", to_backup);
        return exchange_state::old_text_in_swap;
      }
    }
    return exchange_state::made;
  }
  if (has_listing == probe::ok && listing.same_version(x.old_listing)) {
    file_identity prepared, backup;
    const probe has_prepared = look(e, x.prepared, &prepared);
    if (has_prepared == probe::unknown) return exchange_state::unknown;
    if (has_prepared == probe::ok && prepared.same_file(x.new_listing)) {
      const io_status moved = e.rename_replace_unflushed(x.prepared, x.backup);
      if (!moved.ok()) {
        report_file_error(con, e, "\t* Unable to write: " + x.backup_name, x.backup_name, x.backup,
                          moved);
        e.remove(x.prepared);
        return exchange_state::not_made;
      }
    } else if (const probe has_backup = look(e, x.backup, &backup); has_backup == probe::unknown) {
      return exchange_state::unknown;
    } else if (has_backup == probe::absent || !backup.same_file(x.new_listing)) {
      con.err("* New text lost, counts kept for the next run: %s\n", x.listing_name.c_str());
      return exchange_state::not_made;
    }
    return exchange_with_backup(e, con, x);
  }
  if (has_listing == probe::absent && has_swap == probe::ok && swap.same_version(x.old_listing) &&
      is_file(e, x.backup, x.new_listing)) {
    // Three renames stopped after the first.
    return rename_three_ways(e, con, x, 2);
  }
  // The old listing is the backup: the exchange was made, and the listing
  // was replaced since (saved anew from an editor, say).
  if (is_file(e, x.backup, x.old_listing)) return exchange_state::made;
  con.err("* Listing changed during the run, counts kept for the next run: %s\n", x.listing_name.c_str());
  // The prepared file has a name of its own that the run made.
  e.remove(x.prepared);
  return exchange_state::not_made;
}

// True when `w` was written; else "* Unable to open: <name> for output!"
// and the reason.
bool written_or_reported(env& e, console& con, const pending_write& w, const io_status& written) {
  if (written.ok()) return true;
  con.err("* Unable to open: %s for output!\n", w.name.c_str());
  explain_file_error(con, e, w.name, w.path, written);
  return false;
}

}  // namespace

std::vector<bool> write_whole_files(env& e, console& con, const std::vector<pending_write>& writes) {
  std::vector<whole_text> files;
  files.reserve(writes.size());
  for (const pending_write& w : writes) files.push_back({w.path, w.text});
  std::vector<io_status> results;
  replace_text_files(e, files, &results);
  std::vector<bool> written(writes.size());
  for (size_t i = 0; i < writes.size(); ++i) written[i] = written_or_reported(e, con, writes[i], results[i]);
  return written;
}

outcome make_prepared_durable(env& e, console& con, std::vector<pending_exchange>& exchanges,
                              std::string& owed) {
  std::vector<std::string> paths;
  paths.reserve(exchanges.size());
  for (const pending_exchange& x : exchanges) paths.push_back(x.prepared);
  std::vector<io_status> synced;
  e.sync_files(paths, &synced);
  size_t kept = 0;
  for (size_t i = 0; i < exchanges.size(); ++i) {
    pending_exchange& x = exchanges[i];
    if (!synced[i].ok()) {
      report_file_error(con, e, "* Unable to write: " + x.backup_name, x.backup_name, x.backup,
                        synced[i]);
      e.remove(x.prepared);
      owed += x.owed;
    } else {
      if (&exchanges[kept] != &x) exchanges[kept] = std::move(x);
      ++kept;
    }
  }
  const bool all = kept == exchanges.size();
  exchanges.erase(exchanges.begin() + static_cast<std::ptrdiff_t>(kept), exchanges.end());
  // Their names too: a new file whose directory was not flushed may be gone
  // after a power loss, though its text was on disk.
  std::set<std::string> directories;
  for (const pending_exchange& x : exchanges) directories.insert(directory_to_open(x.prepared));
  e.sync_directories(std::vector<std::string>(directories.begin(), directories.end()));
  return went_on_unless(all);
}

io_status write_journal(env& e, const std::string& path, const journal& j) {
  std::string temp;
  std::unique_ptr<writable_file> file;
  io_status status = e.create_unique(path, &private_file, &file, &temp);
  if (!status.ok()) return status;
  status = file->append(encode_journal(j));
  if (status.ok()) status = file->sync();
  const io_status closed = file->close();
  if (status.ok()) status = closed;
  if (status.ok()) status = e.rename_replace(temp, path);
  if (!status.ok()) e.remove(temp);
  return status;
}

journal_read read_journal(env& e, const std::string& path, journal* j, io_status* error) {
  *error = {};
  std::unique_ptr<sequential_file> file;
  io_status status = e.open_private(path, &file);
  if (status.error == ENOENT) return journal_read::none;
  std::string text;
  char buf[1 << 14];
  for (size_t got = 0; status.ok(); text.append(buf, got)) {
    status = file->read(buf, sizeof buf, &got);
    if (status.ok() && got == 0) break;
  }
  if (!status.ok()) {
    *error = status;
    return journal_read::none;
  }
  switch (decode_journal(text, j)) {
    case journal_text::whole:
      return journal_read::whole;
    case journal_text::earlier_version:
      return journal_read::earlier_version;
    case journal_text::damaged:
      break;
  }
  return journal_read::damaged;
}

commit_outcome apply_journal(env& e, console& con, const std::string& path, const journal& j) {
  commit_outcome outcome;
  std::string ledger = j.ledger.text;
  // False while a change must be finished by the next run.
  bool counts_kept = true;
  // The exchanges leave their directories unflushed; each is flushed once
  // after them, before anything that follows in the journal.
  std::set<std::string> directories;
  for (const pending_exchange& x : j.exchanges) {
    directories.insert(directory_to_open(x.listing));
    directories.insert(directory_to_open(x.backup));
    const exchange_state state = finish_exchange(e, con, x);
    if (state == exchange_state::not_made) ledger += x.owed;
    if (state != exchange_state::made) outcome.failed = true;
    // The old text is still to be put under the backup name, or whether the
    // exchange was made is unknown: the next run finishes it.
    if (state == exchange_state::old_text_in_swap || state == exchange_state::unknown) {
      if (state == exchange_state::unknown) {
        con.err("* Unable to tell whether the listing was exchanged: %s\n", x.listing_name.c_str());
      }
      counts_kept = false;
    }
    // NOBAKFILES: the backup goes once the exchange put the old text there,
    // or when it still holds the new text of an exchange not made; any other
    // file at its name is none of this journal's.
    if (x.remove_backup && (state == exchange_state::made ||
                            (state == exchange_state::not_made && is_file(e, x.backup, x.new_listing)))) {
      const io_status removed = e.remove(x.backup);
      if (!removed.ok() && removed.error != ENOENT) {
        con.err_system("* Erasing backup file", removed);
        outcome.failed = true;
      }
    }
  }
  e.sync_directories(std::vector<std::string>(directories.begin(), directories.end()));
  const std::vector<bool> written = write_whole_files(e, con, j.writes);
  for (size_t i = 0; i < j.writes.size(); ++i) {
    if (!written[i]) {
      outcome.failed = true;
      counts_kept = counts_kept && !j.writes[i].keeps_counts;
    }
  }
  // Made however often the journal is finished: the lines are added once.
  // A log that cannot take them holds no counts: the journal goes all the
  // same.
  for (const pending_append& a : j.appends) {
    const io_status appended = append_once(e, a.path, a.text, a.size_before);
    if (!appended.ok()) {
      report_file_error(con, e, "* Unable to write: " + a.name, a.name, a.path, appended);
      outcome.failed = true;
    }
  }
  outcome.owed = !ledger.empty();
  outcome.ledger = ledger;
  if (outcome.owed) {
    // Only this user may write what the next run adds to the listings.
    counts_kept =
        written_or_reported(e, con, j.ledger, replace_private_file(e, j.ledger.path, ledger)) && counts_kept;
  } else if (const io_status removed = e.remove(j.ledger.path); !removed.ok() && removed.error != ENOENT) {
    report_file_error(con, e, "* Unable to remove: " + j.ledger.name, j.ledger.name, j.ledger.path,
                      removed);
    counts_kept = false;
  }
  if (!counts_kept) {
    outcome.failed = true;
    return outcome;
  }
  const io_status removed = e.remove(path);
  outcome.finished = removed.ok() || removed.error == ENOENT;
  if (!outcome.finished) {
    con.err_system("* Unable to remove journal", removed);
    outcome.failed = true;
  }
  return outcome;
}

}  // namespace tallier

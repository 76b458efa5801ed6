#include "listing/listing_pass.h"

#include <cerrno>
#include <memory>
#include <optional>

#include "listing/listing_files.h"
#include "platform/dos_path.h"
#include "platform/dos_text.h"

namespace tallier {
namespace {

// Writes every line of the listing, rewritten, to `writer` (when there is
// one).
void rewrite_lines(listing_run& run, listing_state& state, dos_text_reader& reader,
                   dos_text_writer* writer) {
  if (writer != nullptr && !run.s.strip_counts) {
    run.rewriter.write_lines(reader, *writer, run.downloads, run.top, state);
    return;
  }
  std::string_view line;
  bool newline = false;
  while (reader.read_line(&line, &newline)) {
    if (line.size() + (newline ? 1 : 0) == 1) {
      // A line that is only its newline (or one last character) stays.
      if (writer != nullptr) writer->write(newline ? std::string_view("\n") : line);
    } else if (line.size() > max_entry_line) {
      if (writer != nullptr) writer->write_line(line);
    } else if (run.s.strip_counts) {
      if (run.rewriter.strip_count_fields(line, run.rewritten) > 0) {
        saturating_increment(state.hits);  // in a strip run: the entries that lost a count
      }
      if (writer != nullptr) writer->write_line(run.rewritten);
    } else {
      run.rewriter.rewrite_line(line, run.rewritten, run.downloads, run.top, state);
    }
    // A write that failed will not be used: no need to read on.
    if (writer != nullptr && !writer->status().ok()) return;
  }
}

void not_available(listing_run& run, std::string_view message, const std::string& name,
                   const std::string& host, const io_status& status) {
  run.con.out("\tN/A\n");
  report_file_error(run.con, run.e, std::string(message) + name, name, host, status);
}

// A listing rewritten once more when it changed while it was read.
constexpr int rewrite_tries = 3;

// The counts of the whole download table, for a listing that could not be
// read: whatever of it the listing holds is what it should have received.
owed_counts whole_table(const download_table& downloads) {
  owed_counts counts;
  downloads.for_each_group([&](std::string_view name, count_t count) {
    if (count > 0) add_owed(counts, name, count);
  });
  return counts;
}

// The listing exists (or was named) and could not be rewritten: the counts
// of the run are owed to it.
void not_rewritten(listing_run& run, const listing_files& f) {
  run.results.failed = true;
  // Named twice, it is owed once.
  if (run.s.no_update || run.s.test_mode || !run.results.owing.insert(f.listing_host).second) return;
  owed_ledger::append_section(run.results.owed, f.listing_host, whole_table(run.downloads));
}

enum class rewrite_result { unopened, missing, failed, done };

// Whether a listing that cannot be opened is there at all: a missing file
// (or a directory named as one) is an empty area.
bool is_missing(const io_status& s) {
  return s.error == ENOENT || s.error == ENOTDIR || s.error == EISDIR;
}

// One reading and rewriting of the listing into `out`, when it is to be
// written; `durable` keeps the new text in a file of its own. Reports what
// fails.
rewrite_result rewrite_once(listing_run& run, listing_state& state, const listing_files& f,
                            std::optional<text_file_replacement>& out, bool writes, bool durable) {
  env& e = run.e;
  console& con = run.con;
  std::unique_ptr<sequential_file> in;
  const io_status opened = f.followed.ok() ? e.open_sequential(f.listing_host, &in) : f.followed;
  if (!opened.ok()) {
    con.out("\tN/A\n");
    con.err("\t* Unable to open: %s!\n", f.listing.c_str());
    explain_file_error(con, e, f.listing, f.listing_host, opened);
    return is_missing(opened) ? rewrite_result::missing : rewrite_result::unopened;
  }
  // The new text goes to a new file beside the backup, which takes the
  // backup's name once it is whole on disk: until then the backup keeps
  // what it held.
  if (writes) {
    // The new text takes the listing's permission bits, owner and group.
    out.emplace(e, f.backup_host, f.listing_host, run.write_buffer);
    if (const io_status created = out->open(); !created.ok()) {
      con.out("\tN/A\n");
      con.err("\t* Unable to open: %s for output!\n", f.backup.c_str());
      explain_file_error(con, e, f.backup, f.backup_host, created);
      return rewrite_result::failed;
    }
  }
  dos_text_reader reader(*in, run.read_buffer);
  rewrite_lines(run, state, reader, out ? &out->writer() : nullptr);
  // A Ctrl-Z ends the text that is rewritten; what follows it is kept.
  if (out) out->writer().write_bytes(reader.rest_after_ctrl_z());
  if (!reader.status().ok()) {
    not_available(run, "\t* Unable to read: ", f.listing, f.listing_host, reader.status());
    return rewrite_result::failed;
  }
  const io_status written = !out ? io_status::success() : durable ? out->keep() : out->commit();
  if (!written.ok()) {
    not_available(run, "\t* Unable to write: ", f.backup, f.backup_host, written);
    return rewrite_result::failed;
  }
  return rewrite_result::done;
}

}  // namespace

count_t visit_listing(listing_run& run, const listing_job& job) {
  run.con.progress("Area: %s", job.shown.c_str());
  if (job.excluded) {
    run.con.out("      Excluded.\n");
    return 0;
  }
  return rewrite_listing(run, job);
}

count_t rewrite_listing(listing_run& run, const listing_job& job) {
  env& e = run.e;
  console& con = run.con;
  const settings& s = run.s;
  std::string listing = job.listing;
  const listing_files f = name_listing_files(e, listing);
  const bool writes = !s.no_update;
  const bool exchanges = writes && !s.test_mode;
  ++run.results.listings;

  pending_exchange x;
  const bool found = e.identify(f.listing_host, &x.old_listing).ok();
  const std::pair<uint64_t, uint64_t> file{x.old_listing.device, x.old_listing.inode};
  if (found) {
    // A listing reached again under another name or area is rewritten once.
    if (auto done = run.results.done.find(file); done != run.results.done.end()) {
      con.out("      Already done under: %s\n", done->second.c_str());
      return 0;
    }
    // A listing named like its backup or swap file would be overwritten by
    // its own rewrite.
    const bool own_backup = writes && is_the_listing(f, f.backup, f.backup_host);
    if (own_backup || (exchanges && is_the_listing(f, f.swap, f.swap_host))) {
      ++run.results.opened;
      run.results.done.emplace(file, job.area);
      not_available(run, "\t* Unable to write: ", own_backup ? f.backup : f.swap,
                    own_backup ? f.backup_host : f.swap_host, io_status{EINVAL});
      not_rewritten(run, f);
      return 0;
    }
  }

  // The counts owed to the listing are added to it; what it receives is kept
  // in case the new text cannot be put in place.
  listing_state state{job.area, job.feeds_top};
  owed_counts given;
  const std::string& key = f.listing_host;
  state.owed = run.ledger != nullptr ? run.ledger->owed_to(key) : nullptr;
  state.given = exchanges ? &given : nullptr;
  std::optional<text_file_replacement> out;
  rewrite_result result = rewrite_result::failed;
  bool changed = false;
  for (int attempt = 0; attempt < rewrite_tries; ++attempt) {
    if (changed) {
      // The same entries again: their offers to the top table were made.
      state.hits = 0;
      state.feeds_top = false;
      given.clear();
      e.remove(out->new_path());
      out.reset();
    }
    changed = false;
    result = rewrite_once(run, state, f, out, writes, exchanges);
    // The text read must be the listing's text still: an entry appended
    // meanwhile (an upload) would be lost by the exchange.
    file_identity now;
    if (result != rewrite_result::done || !exchanges ||
        (e.identify(f.listing_host, &now).ok() && now.same_version(x.old_listing))) {
      break;
    }
    x.old_listing = now;
    changed = true;
  }
  if (found && result != rewrite_result::missing) run.results.done.emplace(file, job.area);
  if (result != rewrite_result::unopened && result != rewrite_result::missing) ++run.results.opened;
  if (changed) {
    e.remove(out->new_path());
    con.out("\tN/A\n");
    con.err("\t* Changed while it was read: %s\n", f.listing.c_str());
    result = rewrite_result::failed;
  }
  if (result != rewrite_result::done) {
    if (result != rewrite_result::missing || job.named) not_rewritten(run, f);
    return 0;
  }

  if (s.strip_counts) {
    con.out("%5u count(s) removed.\n", state.hits);
  } else {
    con.out("%5u file(s) hit.\n", state.hits);
  }
  if (!exchanges) return state.hits;
  x.listing = f.listing_host;
  x.backup = f.backup_host;
  x.swap = f.swap_host;
  x.prepared = out->new_path();
  x.listing_name = f.listing;
  x.backup_name = f.backup;
  x.remove_backup = s.delete_backups;
  owed_ledger::append_section(x.owed, key, given);
  if (const io_status id = e.identify(x.prepared, &x.new_listing); !id.ok()) {
    report_file_error(con, e, "\t* Unable to write: " + f.backup, f.backup, x.prepared, id);
    e.remove(x.prepared);
    not_rewritten(run, f);
    return state.hits;
  }
  run.results.settled.insert(key);
  run.results.exchanges.push_back(std::move(x));
  return state.hits;
}

}  // namespace tallier

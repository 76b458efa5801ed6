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
  std::string_view line;
  bool newline = false;
  while (reader.read_line(&line, &newline)) {
    if (line.size() + (newline ? 1 : 0) == 1) {
      // A line that is only its newline (or one last character) stays.
      if (writer != nullptr) writer->write(newline ? std::string_view("\n") : line);
    } else {
      std::string_view text = line;
      if (line.size() <= max_entry_line) {
        if (!run.s.strip_counts) {
          run.rewriter.rewrite_line(line, run.rewritten, run.downloads, run.top, state);
        } else if (run.rewriter.strip_count_fields(line, run.rewritten) > 0) {
          saturating_increment(state.hits);  // in a strip run: the entries that lost a count
        }
        text = run.rewritten;
      }
      if (writer != nullptr) writer->write_line(text);
    }
    // A write that failed will not be used: no need to read on.
    if (writer != nullptr && !writer->status().ok()) return;
  }
}

void not_available(console& con, std::string_view message, const std::string& name,
                   const io_status& status) {
  con.out("\tN/A\n");
  con.err_system(std::string(message) + name, status);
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

  std::unique_ptr<sequential_file> in;
  const io_status opened = f.followed.ok() ? e.open_sequential(f.listing_host, &in) : f.followed;
  if (!opened.ok()) {
    con.out("\tN/A\n");
    con.err("\t* Unable to open: %s!\n", f.listing.c_str());
    explain_unopened(con, e, f.listing, opened);
    return 0;
  }
  // A listing named like its backup or swap file would be overwritten by its
  // own rewrite.
  if (writes && is_the_listing(f, f.backup, f.backup_host)) {
    not_available(con, "\t* Unable to write: ", f.backup, io_status{EINVAL});
    return 0;
  }
  if (exchanges && is_the_listing(f, f.swap, f.swap_host)) {
    not_available(con, "\t* Unable to write: ", f.swap, io_status{EINVAL});
    return 0;
  }
  // The new text goes to the backup name in one step, once it is whole on
  // disk: until then the backup keeps what it held.
  std::optional<text_file_replacement> out;
  if (writes) {
    // The new text takes the listing's permission bits, owner and group.
    out.emplace(e, f.backup_host, f.listing_host);
    if (!out->open().ok()) {
      con.out("\tN/A\n");
      con.err("\t* Unable to open: %s for output!\n", f.backup.c_str());
      return 0;
    }
  }

  listing_state state{job.area, job.feeds_top};
  dos_text_reader reader(*in);
  rewrite_lines(run, state, reader, out ? &out->writer() : nullptr);
  // A Ctrl-Z ends the text that is rewritten; what follows it is kept.
  if (out) out->writer().write_bytes(reader.rest_after_ctrl_z());
  if (!reader.status().ok()) {
    not_available(con, "\t* Unable to read: ", f.listing, reader.status());
    return 0;
  }
  const io_status written = out ? out->commit() : io_status::success();
  if (!written.ok()) {
    not_available(con, "\t* Unable to write: ", f.backup, written);
    return 0;
  }

  if (s.strip_counts) {
    con.out("%5u count(s) removed.\n", state.hits);
  } else {
    con.out("%5u file(s) hit.\n", state.hits);
  }
  if (exchanges) exchange_listing(e, con, f, s.delete_backups);
  return state.hits;
}

}  // namespace tallier

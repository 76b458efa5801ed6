#include "listing/listing_pass.h"

#include <cerrno>
#include <memory>
#include <optional>

#include "listing/listing_files.h"
#include "platform/dos_text.h"

namespace tallier {
namespace {

// Writes every line of the listing, rewritten, to `writer` (when there is
// one).
void rewrite_lines(listing_run& run, dos_text_reader& reader, dos_text_writer* writer) {
  std::string_view line;
  bool newline = false;
  while (reader.read_line(&line, &newline)) {
    if (line.size() + (newline ? 1 : 0) == 1) {
      // A line that is only its newline (or one last character) stays.
      if (writer != nullptr) writer->write(newline ? std::string_view("\n") : line);
    } else {
      std::string_view text = line;
      if (line.size() <= max_entry_line) {
        run.rewriter.rewrite_line(line, run.outbuf, run.downloads, run.top, run.state);
        text = run.outbuf;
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

void rewrite_listing(listing_run& run, std::string updatefname) {
  env& e = run.e;
  console& con = run.con;
  const settings& s = run.s;
  run.state.hits = 0;
  const listing_files f = name_listing_files(e, updatefname);
  const bool writes = !s.no_update;
  const bool exchanges = writes && !s.test_mode;

  std::unique_ptr<sequential_file> in;
  if (!e.open_sequential(f.listing_host, &in).ok()) {
    con.out("\tN/A\n");
    con.err("\t* Unable to open: %s!\n", f.listing.c_str());
    return;
  }
  // A listing named like its backup or swap file would be overwritten by its
  // own rewrite.
  if (writes && is_the_listing(f, f.backup, f.backup_host)) {
    not_available(con, "\t* Unable to write: ", f.backup, io_status{EINVAL});
    return;
  }
  if (exchanges && is_the_listing(f, f.swap, f.swap_host)) {
    not_available(con, "\t* Unable to write: ", f.swap, io_status{EINVAL});
    return;
  }
  // The new text goes to the backup name in one step, once it is whole on
  // disk: until then the backup keeps what it held.
  std::optional<text_file_replacement> out;
  if (writes) {
    out.emplace(e, f.backup_host);
    if (!out->open().ok()) {
      con.out("\tN/A\n");
      con.err("\t* Unable to open: %s for output!\n", f.backup.c_str());
      return;
    }
  }

  dos_text_reader reader(*in);
  rewrite_lines(run, reader, out ? &out->writer() : nullptr);
  if (!reader.status().ok()) {
    not_available(con, "\t* Unable to read: ", f.listing, reader.status());
    return;
  }
  const io_status written = out ? out->commit() : io_status::success();
  if (!written.ok()) {
    not_available(con, "\t* Unable to write: ", f.backup, written);
    return;
  }

  con.out("%5u file(s) hit.\n", run.state.hits);
  run.state.total_hits = saturating_add(run.state.total_hits, run.state.hits);
  if (exchanges) exchange_listing(e, con, f, s.delete_backups);
}

}  // namespace tallier

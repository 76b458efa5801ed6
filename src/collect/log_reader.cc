/*
 * Opens a log and reads the lines that the header's block loops leave over, a piece at a time.
 * When the open fails, reader_ stays empty, so is_open() must hold before any reading or
 * report_read_error().
 */
#include "collect/log_reader.h"

#include "platform/dos_path.h"

namespace tallier {

log_reader::log_reader(env& e, console& con, std::string_view name)
    : environment_(e), console_(con), name_(name), host_(host_path(e, name)) {
  const io_status opened = e.open_sequential(host_, &file_);
  if (opened.ok()) {
    reader_.emplace(*file_);
  } else {
    console_.err("* Unable to open: %s!\n", name_.c_str());
    explain_file_error(console_, e, name_, host_, opened);
  }
}

bool log_reader::next_piece(std::string_view* line) {
  std::string_view piece;
  while (reader_->read_piece(log_piece, &piece)) {
    const bool whole = piece.back() == '\n';
    // A longer line is one line: its first piece stands for it.
    if (!whole) reader_->skip_line();
    if (piece.size() == 1) continue;
    // Only a newline is cut: a 300-character line keeps all 254 characters of its first piece.
    if (whole) piece.remove_suffix(1);
    *line = piece;
    return true;
  }
  return false;
}

// next_piece() returns false both at the log's end and on a read error; only the reader's status
// tells them apart.
void log_reader::report_read_error() {
  if (!reader_->status().ok()) {
    report_file_error(console_, environment_, "* Unable to read: " + name_, name_, host_, reader_->status());
  }
}

}  // namespace tallier

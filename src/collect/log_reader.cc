#include "collect/log_reader.h"

#include "platform/dos_path.h"

namespace tallier {

log_reader::log_reader(env& e, console& con, std::string_view name) : con_(con), name_(name) {
  const io_status opened = e.open_sequential(host_path(e, name), &file_);
  if (opened.ok()) {
    reader_.emplace(*file_);
  } else {
    con_.err("* Unable to open: %s!\n", name_.c_str());
    explain_unopened(con_, e, name_, opened);
  }
}

bool log_reader::next_piece(std::string_view* line) {
  std::string_view piece;
  while (reader_->read_piece(log_piece, &piece)) {
    const bool whole = piece.back() == '\n';
    // A longer line is one line: its first piece stands for it.
    if (!whole) reader_->skip_line();
    if (piece.size() == 1) continue;
    if (whole) piece.remove_suffix(1);
    *line = piece;
    return true;
  }
  if (!reader_->status().ok()) con_.err_system("* Unable to read: " + name_, reader_->status());
  return false;
}

}  // namespace tallier

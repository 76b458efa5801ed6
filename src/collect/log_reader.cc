#include "collect/log_reader.h"

#include "platform/dos_path.h"

namespace tallier {
namespace {

// A log line is read into a buffer of 255 bytes.
constexpr size_t log_piece = 254;

}  // namespace

log_reader::log_reader(env& e, console& con, std::string_view name) : con_(con), name_(name) {
  if (e.open_sequential(host_path(e, name), &file_).ok()) {
    reader_.emplace(*file_);
  } else {
    con_.err("* Unable to open: %s!\n", name_.c_str());
  }
}

bool log_reader::next(std::string_view* line) {
  std::string_view piece;
  while (reader_->read_piece(log_piece, &piece)) {
    if (piece.size() == 1) continue;
    if (piece.back() == '\n') piece.remove_suffix(1);
    *line = piece;
    return true;
  }
  if (!reader_->status().ok()) con_.err_system("* Unable to read: " + name_, reader_->status());
  return false;
}

}  // namespace tallier

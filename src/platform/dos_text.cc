/*
 * Turns DOS text into plain lines and back, and puts rewritten files in place of old ones. The
 * reader refills one block buffer and gives views into it, joining in a carry string the lines
 * that cross a block or hold a stray carriage return. The writer gathers text in its buffer and
 * keeps the first error, so that callers may write on and check once at the end. A replacement is
 * opened, written through its writer, finished and only then renamed over the old name; one
 * destroyed before that removes its new file.
 */
#include "platform/dos_text.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/file_links.h"
#include "platform/host_directory.h"

namespace tallier {
namespace {

constexpr size_t buffer_size = 1 << 16;
constexpr char ctrl_z = 0x1A;

}  // namespace

dos_text_reader::dos_text_reader(sequential_file& file, std::vector<char>& buffer)
    : search_(chosen_block_search()), file_(file), buf_(buffer) {
  // The extra bytes keep block searches that start near the end of the text inside the buffer.
  buf_.resize(buffer_size + padding);
}

// Replaces the buffer's bytes, so it may run only when pos_ has reached end_. Once done_ is set,
// by an error, the end of the file or a Ctrl-Z, the file is not read here again.
bool dos_text_reader::fill() {
  while (!done_) {
    size_t got = 0;
    io_status status = file_.read(buf_.data(), buffer_size, &got);
    if (!status.ok()) {
      status_ = status;
      done_ = true;
      return false;
    }
    if (got == 0) {
      done_ = true;
      return false;
    }
    char* data = buf_.data();
    // The text ends at the Ctrl-Z, while raw_end_ remembers how far the block was filled: for
    // "abc", Ctrl-Z, "def", end_ is 3 and raw_end_ is 7.
    if (char* z = static_cast<char*>(std::memchr(data, ctrl_z, got))) {
      ctrl_z_ = true;
      raw_end_ = got;
      got = static_cast<size_t>(z - data);
      done_ = true;
    }
    pos_ = 0;
    end_ = got;
    // The line-end bits kept for for_each_whole_line describe the bytes just overwritten, so they
    // must be found anew.
    block_ = no_block;
    if (got > 0) return true;
  }
  return false;
}

bool dos_text_reader::take(size_t max, bool keep_newline, std::string_view* out, bool* newline) {
  carry_.clear();
  *newline = false;
  for (;;) {
    if (pos_ == end_ && !fill()) break;
    // Only with nothing carried: whole_line gives a view into the buffer, which cannot be joined
    // to text already in carry_.
    if (carry_.empty() && whole_line(max, keep_newline, out, newline)) return true;
    char* start = buf_.data() + pos_;
    // Dropped carriage returns do not count towards max: with max 5, "ab\rcdef" carries "ab", then
    // takes "cde" and gives "abcde".
    const size_t avail = std::min(max - carry_.size(), end_ - pos_);
    const char* nl = static_cast<const char*>(std::memchr(start, '\n', avail));
    const size_t before_nl = nl != nullptr ? static_cast<size_t>(nl - start) : avail;
    if (const char* cr = static_cast<const char*>(std::memchr(start, '\r', before_nl))) {
      // A carriage return is dropped; the piece goes on after it.
      const size_t n = static_cast<size_t>(cr - start);
      carry_.append(start, n);
      pos_ += n + 1;
      continue;
    }
    const size_t n = nl != nullptr ? before_nl + 1 : avail;
    pos_ += n;
    if (nl) *newline = true;
    const size_t keep = (nl && !keep_newline) ? n - 1 : n;
    const bool complete = nl != nullptr || carry_.size() + n == max;
    // Nothing was carried, so the piece can be given straight from the buffer without a copy.
    if (complete && carry_.empty()) {
      *out = std::string_view(start, keep);
      return true;
    }
    carry_.append(start, keep);
    if (complete) break;
  }
  if (carry_.empty() && !*newline) return false;
  const size_t length = carry_.size();
  // The length is taken before the filler is added, so the view leaves the filler out while
  // searches may still read past its end.
  carry_.append(padding, '\0');
  *out = std::string_view(carry_.data(), length);
  return true;
}

void dos_text_reader::skip_line() {
  for (;;) {
    if (pos_ == end_ && !fill()) return;
    const char* start = buf_.data() + pos_;
    if (const char* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_))) {
      pos_ += static_cast<size_t>(nl - start) + 1;
      return;
    }
    pos_ = end_;
  }
}

// Copies the tail left in the buffer before reading on, since the reads overwrite it. A read error
// gives an empty result and is kept in status_.
std::string dos_text_reader::rest_after_ctrl_z() {
  if (!ctrl_z_ || !status_.ok()) return {};
  std::string rest(buf_.data() + end_, raw_end_ - end_);
  for (;;) {
    size_t got = 0;
    const io_status status = file_.read(buf_.data(), buffer_size, &got);
    if (!status.ok()) {
      status_ = status;
      return {};
    }
    if (got == 0) break;
    rest.append(buf_.data(), got);
  }
  const bool only_ends = rest.find_first_not_of("\r\n\x1A") == std::string::npos;
  return only_ends ? std::string() : rest;
}

dos_text_writer::dos_text_writer(writable_file& file, std::string& buffer)
    : file_(file), buf_(buffer) {
  // Kept from text to text: sized, and its bytes set, only once.
  if (buf_.size() < drain_size + line_room_made) buf_.resize(drain_size + line_room_made);
}

// used_ goes back to 0 even after an error: later text is then dropped, and the first error stays
// in status_.
void dos_text_writer::drain() {
  if (status_.ok() && used_ > 0) status_ = file_.append(std::string_view(buf_.data(), used_));
  used_ = 0;
}

void dos_text_writer::put(std::string_view bytes) {
  // With the least buffer of 66560 bytes, 600 bytes after 65000 still fit and are then drained
  // together; 2000 would not, so the 65000 go out first. Bytes larger than the whole buffer go
  // straight to the file, after the drain that keeps their order.
  if (used_ + bytes.size() > buf_.size()) {
    drain();
    if (bytes.size() > buf_.size()) {
      if (status_.ok()) status_ = file_.append(bytes);
      return;
    }
  }
  std::memcpy(buf_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  if (used_ >= drain_size) drain();
}

// A carriage return already in the text is kept, so "\r\n" comes out as "\r\r\n".
void dos_text_writer::write(std::string_view text) {
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    put(text.substr(0, nl));
    if (nl == std::string_view::npos) return;
    put("\r\n");
    text.remove_prefix(nl + 1);
  }
}

void dos_text_writer::write_line(std::string_view line) {
  put(line);
  put("\r\n");
}

void dos_text_writer::write_bytes(std::string_view bytes) { put(bytes); }

namespace {

// The writer's buffer with the room of a line of `line_room` bytes and its
// CR LF past drain_size.
std::string& with_line_room(std::string& buffer, size_t drain_size, size_t line_room) {
  // Growing keeps the text already buffered but may move it, so this runs before base_ is taken. A
  // line_room of up to 1022 fits the buffer as first made.
  if (buffer.size() < drain_size + line_room + 2) buffer.resize(drain_size + line_room + 2);
  return buffer;
}

}  // namespace

dos_text_writer::in_place::in_place(dos_text_writer& writer, size_t line_room)
    : writer_(writer),
      base_(with_line_room(writer.buf_, drain_size, line_room).data()),
      drain_at_(base_ + drain_size),
      at_(base_ + writer.used_) {}

void dos_text_writer::in_place::write(std::string_view text) {
  // The writer appends at used_, which is out of date while the place is held here; afterwards at_
  // is out of date, as the writer may have drained.
  give_back();
  writer_.write(text);
  take_back();
}

void dos_text_writer::in_place::write_line(std::string_view line) {
  give_back();
  writer_.write_line(line);
  take_back();
}

bool dos_text_writer::in_place::drain() {
  give_back();
  writer_.drain();
  take_back();
  return writer_.status().ok();
}

io_status dos_text_writer::finish(ending how) {
  drain();
  if (status_.ok()) status_ = file_.flush();
  if (status_.ok() && how == ending::durable) status_ = file_.sync();
  if (status_.ok() && how == ending::writeback_started) file_.start_sync();
  // Closed even after an error; the error of closing counts only when nothing failed before it.
  io_status closed = file_.close();
  if (status_.ok()) status_ = closed;
  return status_;
}

text_file_replacement::text_file_replacement(env& e, std::string host_path,
                                             std::string attributes_of)
    : environment_(e), host_path_(std::move(host_path)), attributes_of_(std::move(attributes_of)) {}

text_file_replacement::text_file_replacement(env& e, std::string host_path,
                                             std::string attributes_of, std::string& buffer)
    : text_file_replacement(e, std::move(host_path), std::move(attributes_of)) {
  buffer_ = &buffer;
}

text_file_replacement::text_file_replacement(env& e, std::string host_path, const file_attributes& like)
    : environment_(e), host_path_(std::move(host_path)), like_(like) {}

text_file_replacement::text_file_replacement(env& e, std::string host_path, const file_attributes& like,
                                             std::string& buffer)
    : text_file_replacement(e, std::move(host_path), like) {
  buffer_ = &buffer;
}

text_file_replacement::~text_file_replacement() {
  // The writer refers to the file, so it goes first, and the file goes before its name is removed.
  writer_.reset();
  file_.reset();
  if (!temp_path_.empty() && !committed_) environment_.remove(temp_path_);
}

io_status text_file_replacement::open() {
  file_attributes like;
  const file_attributes* given = like_ ? &*like_ : nullptr;
  if (given == nullptr) {
    const std::string& model = attributes_of_.empty() ? host_path_ : attributes_of_;
    // A model that is missing or not a regular file gives no attributes, and create_unique gets
    // null.
    if (environment_.attributes(model, &like).ok() && like.regular) given = &like;
  }
  io_status status = environment_.create_unique(host_path_, given, &file_, &temp_path_);
  if (!status.ok()) return status;
  if (buffer_ != nullptr) {
    writer_.emplace(*file_, *buffer_);
  } else {
    writer_.emplace(*file_);
  }
  return status;
}

io_status text_file_replacement::commit() {
  // The text must be durable before the rename, or a crash could leave the old name on an
  // incomplete file.
  const io_status status = writer_->finish(dos_text_writer::ending::durable);
  return status.ok() ? put_in_place(true) : status;
}

io_status text_file_replacement::hand_over(bool start_flush) {
  return writer_->finish(start_flush ? dos_text_writer::ending::writeback_started
                                     : dos_text_writer::ending::handed_over);
}

io_status text_file_replacement::put_in_place(bool flush_directory) {
  const io_status status = flush_directory ? environment_.rename_replace(temp_path_, host_path_)
                                           : environment_.rename_replace_unflushed(temp_path_, host_path_);
  // A successful rename stops the destructor from removing the new file; after a failed one it
  // still does.
  committed_ = status.ok();
  return status;
}

io_status text_file_replacement::keep() {
  io_status status = writer_->finish(dos_text_writer::ending::writeback_started);
  // Nothing is renamed here: the flag only makes the destructor leave the new file where it is.
  committed_ = status.ok();
  return status;
}

namespace {

io_status write_and_commit(text_file_replacement& file, std::string_view text) {
  const io_status status = file.open();
  if (!status.ok()) return status;
  // Write errors need no check here, since commit returns the first of them.
  file.writer().write(text);
  return file.commit();
}

}  // namespace

void replace_text_files(env& e, std::span<const whole_text> files, std::vector<io_status>* results) {
  results->assign(files.size(), io_status{});
  // Each file's new file, while it is to be put in place.
  std::vector<std::unique_ptr<text_file_replacement>> made(files.size());
  std::vector<std::string> new_paths;
  for (size_t i = 0; i < files.size(); ++i) {
    io_status& status = (*results)[i];
    std::string target;
    // A rename onto the link itself would replace the link, so the file it ends in becomes the
    // target.
    status = follow_links(e, files[i].host_path, &target);
    if (!status.ok()) continue;
    made[i] = std::make_unique<text_file_replacement>(e, std::move(target));
    status = made[i]->open();
    if (!status.ok()) continue;
    made[i]->writer().write(files[i].text);
    status = made[i]->hand_over(i + 1 < files.size());
    if (status.ok()) new_paths.push_back(made[i]->new_path());
  }
  std::vector<io_status> synced;
  e.sync_files(new_paths, &synced);
  for (size_t i = 0, next = 0; i < files.size(); ++i) {
    // Only files without an error were added to new_paths, in order: if the second of three
    // failed, synced[0] belongs to the first and synced[1] to the third.
    if ((*results)[i].ok()) (*results)[i] = synced[next++];
  }
  const auto directory = [&](size_t i) { return host_directory(made[i]->new_path()); };
  // Directories with a rename not flushed yet: a later one into them failed.
  std::set<std::string_view> unflushed;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!(*results)[i].ok()) continue;
    bool last = true;
    // A later file that already failed will not be renamed, so it cannot flush the directory;
    // testing its status first also avoids made[j], which is null when its links could not be
    // followed.
    for (size_t j = i + 1; j < files.size() && last; ++j) last = !(*results)[j].ok() || directory(j) != directory(i);
    (*results)[i] = made[i]->put_in_place(last);
    if (!(*results)[i].ok()) continue;
    if (last) {
      unflushed.erase(directory(i));
    } else {
      unflushed.insert(directory(i));
    }
  }
  // If two files share a directory and the second rename fails, the first one's rename is flushed
  // here.
  for (const std::string_view dir : unflushed) e.sync_directory(directory_to_open(dir));
}

io_status replace_private_file(env& e, const std::string& host_path, std::string_view text) {
  // Links are not followed here, and the attributes are given, so those of the old file are not
  // looked up.
  text_file_replacement file(e, host_path, private_file);
  return write_and_commit(file, text);
}

}  // namespace tallier

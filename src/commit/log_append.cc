#include "commit/log_append.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/file_links.h"

namespace tallier {

io_status find_log_end(env& e, const std::string& name, log_end* end) {
  *end = {};
  // The log is written through the links that writing a status file or a
  // top list would follow, and no other.
  std::string path;
  if (const io_status status = follow_links(e, name, &path); !status.ok()) return status;
  std::unique_ptr<random_access_file> file;
  const io_status opened = e.open_random(path, &file);
  if (opened.error == ENOENT) return {};
  if (!opened.ok()) return opened;
  io_status status = file->size(&end->size);
  if (!status.ok() || end->size == 0) return status;
  char last = '\n';
  size_t got = 0;
  status = file->read_at(end->size - 1, 1, &last, &got);
  end->cut = status.ok() && got == 1 && last != '\n';
  return status;
}

io_status append_once(env& e, const std::string& name, std::string_view bytes, uint64_t size_before) {
  std::string path;
  if (const io_status status = follow_links(e, name, &path); !status.ok()) return status;
  // How much of `bytes` the file already holds after size_before.
  size_t done = 0;
  std::unique_ptr<random_access_file> file;
  const io_status opened = e.open_random(path, &file);
  if (opened.ok()) {
    uint64_t size = 0;
    io_status status = file->size(&size);
    if (!status.ok()) return status;
    if (size > size_before) {
      const size_t there = static_cast<size_t>(std::min<uint64_t>(size - size_before, bytes.size()));
      std::string held(there, '\0');
      size_t got = 0;
      status = file->read_at(size_before, there, held.data(), &got);
      if (!status.ok()) return status;
      // A first part of ours ends the file, or all of ours stands there.
      if (got == there && bytes.substr(0, there) == held) done = there;
    }
  } else if (opened.error != ENOENT) {
    return opened;
  }
  file.reset();

  // What a killed run added may still be in the system's cache only: the
  // log is flushed even when it holds every line already.
  std::unique_ptr<writable_file> out;
  io_status status = e.open_append(path, &out);
  if (!status.ok()) return status;
  if (done < bytes.size()) status = out->append(bytes.substr(done));
  if (status.ok()) status = out->sync();
  const io_status closed = out->close();
  return status.ok() ? closed : status;
}

}  // namespace tallier

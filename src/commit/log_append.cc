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
  if (const io_status s = follow_links(e, name, &path); !s.ok()) return s;
  std::unique_ptr<random_access_file> file;
  const io_status opened = e.open_random(path, &file);
  if (opened.error == ENOENT) return {};
  if (!opened.ok()) return opened;
  io_status s = file->size(&end->size);
  if (!s.ok() || end->size == 0) return s;
  char last = '\n';
  size_t got = 0;
  s = file->read_at(end->size - 1, 1, &last, &got);
  end->cut = s.ok() && got == 1 && last != '\n';
  return s;
}

io_status append_once(env& e, const std::string& name, std::string_view bytes, uint64_t size_before) {
  std::string path;
  if (const io_status s = follow_links(e, name, &path); !s.ok()) return s;
  // How much of `bytes` the file already holds after size_before.
  size_t done = 0;
  std::unique_ptr<random_access_file> file;
  const io_status opened = e.open_random(path, &file);
  if (opened.ok()) {
    uint64_t size = 0;
    io_status s = file->size(&size);
    if (!s.ok()) return s;
    if (size > size_before) {
      const size_t there = static_cast<size_t>(std::min<uint64_t>(size - size_before, bytes.size()));
      std::string held(there, '\0');
      size_t got = 0;
      s = file->read_at(size_before, there, held.data(), &got);
      if (!s.ok()) return s;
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
  io_status s = e.open_append(path, &out);
  if (!s.ok()) return s;
  if (done < bytes.size()) s = out->append(bytes.substr(done));
  if (s.ok()) s = out->sync();
  const io_status closed = out->close();
  return s.ok() ? closed : s;
}

}  // namespace tallier

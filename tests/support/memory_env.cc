#include "memory_env.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tallier {
namespace {

class memory_reader : public sequential_file, public random_access_file {
 public:
  explicit memory_reader(std::shared_ptr<std::string> bytes) : bytes_(std::move(bytes)) {}

  io_status read(char* buf, size_t n, size_t* got) override {
    read_at(pos_, n, buf, got);
    pos_ += *got;
    return {};
  }
  io_status read_at(uint64_t offset, size_t n, char* buf, size_t* got) override {
    *got = offset < bytes_->size() ? std::min(n, bytes_->size() - offset) : 0;
    if (*got > 0) std::memcpy(buf, bytes_->data() + offset, *got);
    return {};
  }
  io_status size(uint64_t* bytes) override {
    *bytes = bytes_->size();
    return {};
  }

 private:
  std::shared_ptr<std::string> bytes_;
  uint64_t pos_ = 0;
};

class memory_writer : public writable_file {
 public:
  explicit memory_writer(std::shared_ptr<std::string> bytes) : bytes_(std::move(bytes)) {}
  io_status append(std::string_view data) override {
    bytes_->append(data);
    return {};
  }
  io_status flush() override { return {}; }
  io_status sync() override { return {}; }
  io_status close() override { return {}; }

 private:
  std::shared_ptr<std::string> bytes_;
};

class memory_lock : public file_lock {
 public:
  memory_lock(std::shared_ptr<std::set<std::string>> locked, std::string path)
      : locked_(std::move(locked)), path_(std::move(path)) {}
  ~memory_lock() override { locked_->erase(path_); }

 private:
  std::shared_ptr<std::set<std::string>> locked_;
  std::string path_;
};

}  // namespace

memory_env::memory_env() = default;

void memory_env::put(const std::string& path, std::string_view bytes) {
  files_[path] = std::make_shared<std::string>(bytes);
}

const std::string* memory_env::get(const std::string& path) const {
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : it->second.get();
}

io_status memory_env::open_sequential(const std::string& path,
                                      std::unique_ptr<sequential_file>* file) {
  auto it = files_.find(path);
  if (it == files_.end()) return io_status{ENOENT};
  *file = std::make_unique<memory_reader>(it->second);
  return {};
}

io_status memory_env::open_random(const std::string& path,
                                  std::unique_ptr<random_access_file>* file) {
  auto it = files_.find(path);
  if (it == files_.end()) return io_status{ENOENT};
  *file = std::make_unique<memory_reader>(it->second);
  return {};
}

io_status memory_env::create_unique(const std::string& beside, const file_attributes*,
                                     std::unique_ptr<writable_file>* file, std::string* created) {
  if (beside.empty()) return io_status{ENOENT};
  std::string path = beside + ".new";
  while (files_.count(path) != 0) path += '~';
  auto bytes = std::make_shared<std::string>();
  files_[path] = bytes;
  *file = std::make_unique<memory_writer>(bytes);
  *created = std::move(path);
  return {};
}

io_status memory_env::open_append(const std::string& path, std::unique_ptr<writable_file>* file) {
  std::shared_ptr<std::string>& bytes = files_[path];
  if (!bytes) bytes = std::make_shared<std::string>();
  *file = std::make_unique<memory_writer>(bytes);
  return {};
}

io_status memory_env::attributes(const std::string& path, file_attributes* a) {
  if (!exists(path)) return io_status{ENOENT};
  *a = {0644, 0, 0, files_.count(path) != 0};
  return {};
}

io_status memory_env::read_link(const std::string& path, std::string*, uint32_t*) {
  return exists(path) ? io_status{EINVAL} : io_status{ENOENT};
}

io_status memory_env::rename_no_replace(const std::string& from, const std::string& to) {
  if (files_.count(to) != 0) return io_status{EEXIST};
  return rename_replace(from, to);
}

io_status memory_env::rename_replace(const std::string& from, const std::string& to) {
  auto it = files_.find(from);
  if (it == files_.end()) return io_status{ENOENT};
  auto bytes = it->second;
  files_.erase(it);
  files_[to] = std::move(bytes);
  return {};
}

io_status memory_env::exchange(const std::string& a, const std::string& b) {
  auto ia = files_.find(a);
  auto ib = files_.find(b);
  if (ia == files_.end() || ib == files_.end()) return io_status{ENOENT};
  std::swap(ia->second, ib->second);
  return {};
}

io_status memory_env::remove(const std::string& path) {
  return files_.erase(path) != 0 ? io_status{} : io_status{ENOENT};
}

io_status memory_env::list_dir(const std::string& dir, std::vector<std::string>* names) {
  names->clear();
  std::string prefix = dir;
  if (prefix.empty() || prefix == ".") prefix.clear();
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  for (auto it = files_.lower_bound(prefix); it != files_.end(); ++it) {
    const std::string& path = it->first;
    if (path.compare(0, prefix.size(), prefix) != 0) break;
    std::string name = path.substr(prefix.size(), path.find('/', prefix.size()) - prefix.size());
    if (names->empty() || names->back() != name) names->push_back(std::move(name));
  }
  return {};
}

io_status memory_env::identify(const std::string& path, file_identity* identity) {
  auto it = files_.find(path);
  if (it == files_.end()) return io_status{ENOENT};
  // A file's bytes live as long as it does: their address is its inode.
  identity->device = 1;
  identity->inode = reinterpret_cast<uintptr_t>(it->second.get());
  identity->size = it->second->size();
  identity->mtime_ns = 0;
  return {};
}

io_status memory_env::lock_file(const std::string& path, std::unique_ptr<file_lock>* lock) {
  if (!locked_->insert(path).second) return io_status{EWOULDBLOCK};
  if (files_.count(path) == 0) put(path, "");
  *lock = std::make_unique<memory_lock>(locked_, path);
  return {};
}

io_status memory_env::sync_file(const std::string& path) {
  return files_.count(path) != 0 ? io_status{} : io_status{ENOENT};
}

bool memory_env::exists(const std::string& path) {
  if (files_.count(path) != 0) return true;
  // A directory exists while a file lies below it.
  const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
  auto it = files_.lower_bound(prefix);
  return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// No links: a path is its own real path, and the current directory is the
// root.
io_status memory_env::real_path(const std::string& path, std::string* resolved) {
  if (path == ".") {
    // A character, not a literal: GCC's -Wrestrict misreads a one-letter copy.
    *resolved = '/';
    return {};
  }
  if (!exists(path)) return io_status{ENOENT};
  *resolved = path;
  if (resolved->size() > 1 && resolved->back() == '/') resolved->pop_back();
  return {};
}

const char* memory_env::get_env(const char* name) {
  // Every drive is the root of the memory file system.
  if (std::strncmp(name, "TALLIER_DRIVE_", 14) == 0) return "/";
  if (std::strcmp(name, "TALLIER_NOW") == 0) return "2026-12-22T12:00:00";
  return nullptr;
}

int64_t memory_env::now_seconds() { return 1797940800; }  // 2026-12-22 12:00:00 UTC

uint64_t memory_env::available_memory() { return 1 << 30; }

}  // namespace tallier

#include "platform/background_flush.h"

#include <unistd.h>

#include "platform/thread_count.h"

namespace tallier {

bool background_flush::start(const std::string& path, int fd, bool in_background) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (started_.count(path) != 0) return false;
  if (!in_background) {
    started_[path] = {false, io_status{}};
    ++waiting_;
    lock.unlock();
    flush(path, fd);
    return true;
  }
  if (no_thread_ || waiting_ >= max_waiting) return false;
  if (!pool_) {
    pool_.emplace(background_flush_threads);
    if (pool_->threads() == 0) {
      no_thread_ = true;
      return false;
    }
  }
  started_[path] = {false, io_status{}};
  ++waiting_;
  pool_->give_unwaited([this, path, fd](size_t) { flush(path, fd); });
  return true;
}

bool background_flush::claim(const std::string& path, io_status* result) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Looked up anew after each wait: another claim of the same path may
  // have taken it meanwhile.
  auto it = started_.find(path);
  while (it != started_.end() && !it->second.first) {
    flushed_.wait(lock);
    it = started_.find(path);
  }
  if (it == started_.end()) return false;
  *result = it->second.second;
  started_.erase(it);
  return true;
}

bool background_flush::started(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_.count(path) != 0;
}

void background_flush::flush(const std::string& path, int fd) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --waiting_;
  }
  io_status status;
  if (::fsync(fd) != 0) status = io_status::from_errno();
  ::close(fd);
  std::lock_guard<std::mutex> lock(mutex_);
  started_[path] = {true, status};
  flushed_.notify_all();
}

}  // namespace tallier

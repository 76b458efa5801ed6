/*
 * Keeps an entry in started_ for each path from the moment its flush is accepted until claim
 * erases it, which holds a path to one flush at a time. start queues the descriptor for a pool
 * thread, which runs flush, while flush_now syncs on the caller's thread; both end in finish,
 * which wakes claim. mutex_ guards this state but is released during fsync, so a slow disk does
 * not block other callers.
 */
#include "platform/background_flush.h"

#include <unistd.h>

#include "platform/thread_count.h"

namespace tallier {

namespace {

// The result of flushing `fd`.
io_status fsync_status(int fd) { return ::fsync(fd) == 0 ? io_status{} : io_status::from_errno(); }

}  // namespace

bool background_flush::start(const std::string& path, int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (started_.count(path) != 0) return false;
  if (no_thread_ || waiting_ >= max_waiting) return false;
  if (!pool_) {
    pool_.emplace(background_flush_threads);
    if (pool_->threads() == 0) {
      // Remembered, so that later calls refuse at once instead of trying to make the pool again.
      no_thread_ = true;
      return false;
    }
  }
  started_[path] = {false, io_status{}};
  ++waiting_;
  pool_->give_unwaited([this, path, fd](size_t) { flush(path, fd); });
  return true;
}

bool background_flush::flush_now(const std::string& path, int fd) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The unfinished entry reserves the path before the lock is dropped, so a concurrent start for
    // it is refused.
    if (!started_.try_emplace(path, false, io_status{}).second) return false;
  }
  finish(path, fsync_status(fd));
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
    // Lowered before the fsync: max_waiting bounds the queued descriptors, not those being
    // flushed.
    --waiting_;
  }
  const io_status status = fsync_status(fd);
  ::close(fd);
  finish(path, status);
}

void background_flush::finish(const std::string& path, const io_status& result) {
  std::lock_guard<std::mutex> lock(mutex_);
  started_[path] = {true, result};
  // Claims of different paths share flushed_, so waking just one could wake the wrong one.
  flushed_.notify_all();
}

}  // namespace tallier

#include "platform/background_flush.h"

#include <unistd.h>

#include <system_error>

namespace tallier {

background_flush::~background_flush() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  if (thread_.joinable()) thread_.join();
}

bool background_flush::start(const std::string& path, int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (no_thread_ || waiting_.size() >= max_waiting || started_.count(path) != 0) return false;
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      no_thread_ = true;
      return false;
    }
  }
  started_[path] = {false, io_status{}};
  waiting_.emplace_back(path, fd);
  queued_.notify_one();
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

void background_flush::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    auto [path, fd] = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    io_status s;
    if (::fsync(fd) != 0) s = io_status::from_errno();
    ::close(fd);
    lock.lock();
    started_[path] = {true, s};
    flushed_.notify_all();
  }
}

}  // namespace tallier

// Files made durable on a thread of their own while the run goes on: a new
// text closed now is flushed while the next is written, so that when the
// run needs them all durable most already are.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/io_status.h"
#include "platform/thread_pool.h"

namespace tallier {

class background_flush {
 public:
  background_flush() = default;
  // Every flush started is made (its pool, the last member, goes first).
  ~background_flush() = default;
  background_flush(const background_flush&) = delete;
  background_flush& operator=(const background_flush&) = delete;

  // Takes `fd` (a descriptor of the file at `path`, written whole) to
  // flush and close on the thread. False, the descriptor left to the
  // caller, when a flush of `path` waits to be claimed, too many wait
  // already or no thread can be started.
  bool start(const std::string& path, int fd);
  // Flushes `fd` (as start takes it) at once on the caller's thread, for
  // claim to give the result as of a flush on the thread; the caller keeps
  // the descriptor. False, and no flush, when a flush of `path` waits to be
  // claimed.
  bool flush_now(const std::string& path, int fd);
  // The result of the flush started for `path`, once it is done; false
  // when none was started (or it was claimed already).
  bool claim(const std::string& path, io_status* result);
  // Whether a flush of `path` was started and is not claimed yet.
  bool started(const std::string& path);

 private:
  void flush(const std::string& path, int fd);
  // Gives `path` the result of its flush, for claim.
  void finish(const std::string& path, const io_status& result);

  // At most this many descriptors wait, so that a slow disk cannot use up
  // the run's descriptors.
  static constexpr size_t max_waiting = 32;

  std::mutex mutex_;
  std::condition_variable flushed_;
  size_t waiting_ = 0;  // flushes started and not yet begun
  // Per path started: done, and the result.
  std::map<std::string, std::pair<bool, io_status>> started_;
  bool no_thread_ = false;
  // Made with the first flush: a run that writes nothing starts no thread.
  std::optional<thread_pool> pool_;
};

}  // namespace tallier

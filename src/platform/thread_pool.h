// Threads that run the tasks they are given, each on the first thread free,
// in the order given; the giver can wait for each task by its ticket.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tallier {

class thread_pool {
 public:
  // A task, called with the number of the thread it runs on: 0 to
  // threads() - 1, or 0 on the giver's thread when the pool has none.
  using task = std::function<void(size_t thread)>;

  // Starts up to `threads` threads, fewer (or none) when the system gives
  // no more.
  explicit thread_pool(size_t threads);
  // Runs every task given that has not run yet, then ends the threads.
  ~thread_pool();
  thread_pool(const thread_pool&) = delete;
  thread_pool& operator=(const thread_pool&) = delete;

  size_t threads() const { return threads_.size(); }

  // Gives a task to run and returns its ticket for wait. With no thread the
  // task runs at once on the giver's, and what it throws is thrown here.
  uint64_t give(task t);
  // Gives a task no one waits for, which throws nothing: with no thread it
  // runs at once.
  void give_unwaited(task t);
  // Waits until the task of `ticket` has run; what it threw is thrown here.
  // A ticket is waited for once.
  void wait(uint64_t ticket);

 private:
  struct entry {
    uint64_t ticket;
    task run;
    bool waited;  // someone waits for it: it is kept until then once done
    bool started = false;
    bool done = false;
    std::exception_ptr failure;
  };
  uint64_t add(task t, bool waited);
  void work(size_t thread);

  std::mutex mutex_;
  std::condition_variable given_;
  std::condition_variable finished_;
  std::deque<entry> entries_;  // given and not yet run or waited for
  uint64_t next_ticket_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tallier

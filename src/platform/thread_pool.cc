/*
 * Runs queued tasks on a set of threads that share one deque of entries under one mutex. Giving a
 * task appends an entry and wakes a thread, which marks it started, runs it unlocked, then either
 * erases it or leaves its result for wait to collect. Without threads, tasks run on the caller.
 */
#include "platform/thread_pool.h"

#include <algorithm>
#include <system_error>

namespace tallier {

thread_pool::thread_pool(size_t threads) {
  threads_.reserve(threads);
  for (size_t t = 0; t < threads; ++t) {
    try {
      threads_.emplace_back([this, t] { work(t); });
    } catch (const std::system_error&) {
      break;  // no more threads: those there are do the work
    }
  }
}

thread_pool::~thread_pool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex: a thread between testing the flag and going to sleep would otherwise
    // miss the wake-up, and join would hang.
    stopping_ = true;
  }
  given_.notify_all();
  for (std::thread& t : threads_) t.join();
}

uint64_t thread_pool::add(task t, bool waited) {
  uint64_t ticket = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ticket = next_ticket_++;
    entries_.push_back({ticket, std::move(t), waited, false, false, nullptr});
  }
  given_.notify_one();
  return ticket;
}

uint64_t thread_pool::give(task t) {
  if (threads_.empty()) {
    t(0);
    const uint64_t ticket = next_ticket_++;
    // Entered as already done, so that wait finds the ticket and returns at once.
    entries_.push_back({ticket, nullptr, true, true, true, nullptr});
    return ticket;
  }
  return add(std::move(t), true);
}

void thread_pool::give_unwaited(task t) {
  if (threads_.empty()) {
    t(0);
    return;
  }
  add(std::move(t), false);
}

void thread_pool::wait(uint64_t ticket) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto mine = [&] {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const entry& e) { return e.ticket == ticket; });
  };
  // Looked up anew after each wait: the others' entries come and go.
  finished_.wait(lock, [&] { return mine()->done; });
  const auto it = mine();
  const std::exception_ptr failure = it->failure;
  entries_.erase(it);
  lock.unlock();
  if (failure) std::rethrow_exception(failure);
}

void thread_pool::work(size_t thread) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    auto next = entries_.end();
    given_.wait(lock, [&] {
      next = std::find_if(entries_.begin(), entries_.end(), [](const entry& e) { return !e.started; });
      return next != entries_.end() || stopping_;
    });
    // The search comes before the stop flag, so a thread ends only when no unstarted entry is
    // left.
    if (next == entries_.end()) return;
    next->started = true;
    task run = std::move(next->run);
    const uint64_t ticket = next->ticket;
    lock.unlock();
    std::exception_ptr failure;
    try {
      run(thread);
    } catch (...) {
      failure = std::current_exception();
    }
    run = nullptr;  // what it holds goes before the giver hears of its end
    lock.lock();
    // Found again by ticket: the deque may have changed while the lock was off, which invalidates
    // the earlier iterator.
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const entry& e) { return e.ticket == ticket; });
    if (it->waited) {
      it->done = true;
      it->failure = failure;
    } else {
      entries_.erase(it);
    }
    // Wakes all, since each waiter looks for its own ticket.
    finished_.notify_all();
  }
}

}  // namespace tallier

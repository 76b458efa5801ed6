#include "listing/listing_workers.h"

#include <exception>

namespace tallier {

listing_workers::listing_workers(const listing_run& run, unsigned threads) : run_(run) {
  threads_.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::exception&) {
      break;  // no more threads (or no memory for one): those there are do the work
    }
  }
}

listing_workers::~listing_workers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  given_.notify_all();
  for (std::thread& t : threads_) t.join();
  for (const task& t : tasks_) {
    if (t.outcome && t.outcome->exchange) run_.e.remove(t.outcome->exchange->prepared);
  }
}

void listing_workers::give(const listing_job& job, const listing_front& front, count_t floor) {
  if (threads_.empty()) {
    if (!caller_) caller_.emplace(run_.s);
    tasks_.push_back({&job, &front, floor, true, std::nullopt, nullptr});
    rewrite_apart(run_, *caller_, job, front, tasks_.back().outcome.emplace(run_.con, floor));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back({&job, &front, floor, false, std::nullopt, nullptr});
  }
  given_.notify_one();
}

listing_outcome listing_workers::take() {
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [this] { return tasks_.front().outcome || tasks_.front().failure; });
  task oldest = std::move(tasks_.front());
  tasks_.pop_front();
  lock.unlock();
  if (oldest.failure) std::rethrow_exception(oldest.failure);
  return std::move(*oldest.outcome);
}

void listing_workers::work() {
  // The thread's own reader and writer buffers and rewriter, kept from
  // listing to listing; made with the first listing, so that a failure to
  // make them is that listing's.
  std::optional<listing_worker> worker;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    task* next = nullptr;
    given_.wait(lock, [&] {
      if (stopping_) return true;
      for (task& t : tasks_) {
        if (!t.started) {
          next = &t;
          return true;
        }
      }
      return false;
    });
    if (next == nullptr) return;
    next->started = true;
    lock.unlock();
    std::optional<listing_outcome> outcome;
    std::exception_ptr failure;
    try {
      if (!worker) worker.emplace(run_.s);
      rewrite_apart(run_, *worker, *next->job, *next->front, outcome.emplace(run_.con, next->floor));
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    next->outcome = std::move(outcome);
    next->failure = failure;
    finished_.notify_all();
  }
}

}  // namespace tallier

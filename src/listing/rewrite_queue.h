// Threads that rewrite listings apart from the run (rewrite_apart): the
// listings are given in their order and their outcomes taken back in it.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/count.h"
#include "listing/listing_pass.h"

namespace tallier {

class listing_workers {
 public:
  // Starts up to `threads` threads, fewer when the system gives no more;
  // with none, each listing is rewritten as it is given.
  listing_workers(const listing_run& run, unsigned threads);
  // Lets the listings being rewritten finish, and removes the new text of
  // every outcome not taken: the run did not get to it.
  ~listing_workers();
  listing_workers(const listing_workers&) = delete;
  listing_workers& operator=(const listing_workers&) = delete;

  size_t threads() const { return std::max<size_t>(1, threads_.size()); }

  // Hands over a listing, to be rewritten as rewrite_apart(run, worker, job,
  // front, floor) does; `job` and `front` stay where they are until its
  // outcome is taken.
  void give(const listing_job& job, const listing_front& front, count_t floor);
  // The outcome of the listing given longest ago, once it is rewritten;
  // what the rewrite threw is thrown here.
  listing_outcome take();

 private:
  struct task {
    const listing_job* job;
    const listing_front* front;
    count_t floor;
    bool started = false;
    std::optional<listing_outcome> outcome;
    std::exception_ptr failure;
  };
  void work();

  const listing_run& run_;
  std::mutex mutex_;
  std::condition_variable given_;
  std::condition_variable finished_;
  std::deque<task> tasks_;  // given and not yet taken, in the order given
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  // The caller's own tools, when no thread could be started.
  std::optional<listing_worker> caller_;
};

}  // namespace tallier

// The listings of a pass handed to threads to be rewritten apart from the
// run (rewrite_apart): given in their order, their outcomes taken back in it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "core/count.h"
#include "listing/listing_pass.h"
#include "platform/thread_pool.h"

namespace tallier {

class rewrite_queue {
 public:
  // Rewrites on up to `threads` threads, fewer when the system gives no
  // more; with none, each listing is rewritten as it is given.
  rewrite_queue(const pass_view& view, size_t threads);
  // Lets the listings given be rewritten, and removes the new text of every
  // outcome not taken: the run did not get to it.
  ~rewrite_queue();
  rewrite_queue(const rewrite_queue&) = delete;
  rewrite_queue& operator=(const rewrite_queue&) = delete;

  size_t threads() const { return std::max<size_t>(1, pool_->threads()); }

  // Hands over a listing, to be rewritten as rewrite_apart(view, tools, job,
  // front, top_offers(floor)) does; `job` and `front` stay where they are
  // until its outcome is taken.
  void give(const listing_job& job, const listing_front& front, count_t floor);
  // The outcome of the listing given longest ago, once it is rewritten.
  listing_outcome take();
  // What a rewrite throws is thrown by give (with no thread) or by take;
  // the queue is then only to be destroyed.

 private:
  struct given {
    uint64_t ticket = 0;
    std::optional<listing_outcome> outcome;  // set by the thread that rewrote it
  };

  const pass_view& view_;
  std::deque<given> given_;  // given and not yet taken, in the order given
  // Each thread's tools, kept from listing to listing; made with its first
  // listing, so that a failure to make them is that listing's.
  std::vector<std::optional<rewrite_tools>> tools_;
  std::optional<thread_pool> pool_;
};

}  // namespace tallier

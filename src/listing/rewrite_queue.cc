#include "listing/rewrite_queue.h"

#include <algorithm>
#include <utility>

namespace tallier {

rewrite_queue::rewrite_queue(const pass_view& view, size_t threads) : view_(view) {
  pool_.emplace(threads);
  // A thread touches only its own tools, and none before it is given a
  // listing.
  tools_.resize(std::max<size_t>(1, pool_->threads()));
}

rewrite_queue::~rewrite_queue() {
  pool_.reset();
  for (const given& g : given_) {
    if (g.outcome && g.outcome->exchange) view_.environment.remove(g.outcome->exchange->prepared);
  }
}

void rewrite_queue::give(const listing_job& job, const listing_front& front, count_t floor) {
  // The entry stays where it is while others are added and taken.
  given& g = given_.emplace_back();
  g.ticket = pool_->give([this, &job, &front, floor, &g](size_t thread) {
    std::optional<rewrite_tools>& tools = tools_[thread];
    if (!tools) tools.emplace(view_.config);
    g.outcome.emplace(rewrite_apart(view_, *tools, job, front, top_offers(floor)));
  });
}

listing_outcome rewrite_queue::take() {
  pool_->wait(given_.front().ticket);
  listing_outcome oldest = std::move(*given_.front().outcome);
  given_.pop_front();
  return oldest;
}

}  // namespace tallier

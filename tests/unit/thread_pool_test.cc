// The threads that run the tasks they are given.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/thread_pool.h"

namespace tallier {
namespace {

// Tasks enter a pool through give, which returns a ticket to wait on, or through give_unwaited,
// where nobody waits. The tests follow a task to its end in three ways: by the wait on its ticket,
// by an exception passed on to the caller, and by the pool's destruction. Tasks report through
// variables captured by reference, so those variables must outlive the pool.
TEST(thread_pool, runs_every_task_and_tells_each_ones_end) {
  for (size_t threads : {0u, 1u, 3u}) {
    std::vector<int> done(20, 0);
    // 99 is no valid thread number here, so a task that failed to store its own would break the
    // bound below.
    std::vector<size_t> on(20, 99);
    std::vector<uint64_t> tickets;
    thread_pool pool(threads);
    EXPECT_EQ(pool.threads(), threads);
    for (size_t i = 0; i < done.size(); ++i) {
      // i is captured by value because the loop moves on while the task may still be pending.
      tickets.push_back(pool.give([&, i](size_t thread) {
        done[i] = static_cast<int>(i) + 1;
        on[i] = thread;
      }));
    }
    // Waited for in any order, each task has run once its wait returns.
    for (size_t i = done.size(); i-- > 0;) {
      pool.wait(tickets[i]);
      EXPECT_EQ(done[i], static_cast<int>(i) + 1) << threads;
      // With no threads the bound is still 1, since the giving thread counts as thread 0.
      EXPECT_LT(on[i], std::max<size_t>(1, threads)) << threads;
    }
  }
}

TEST(thread_pool, with_no_thread_a_task_runs_as_it_is_given) {
  thread_pool pool(0);
  const std::thread::id giver = std::this_thread::get_id();
  bool ran = false;
  const uint64_t ticket = pool.give([&](size_t thread) {
    ran = std::this_thread::get_id() == giver && thread == 0;
  });
  EXPECT_TRUE(ran);
  pool.wait(ticket);
  // The task runs inside give, so its exception leaves give itself and there is no ticket to wait
  // on.
  EXPECT_THROW(pool.give([](size_t) { throw std::runtime_error("at once"); }), std::runtime_error);
}

TEST(thread_pool, what_a_task_threw_is_thrown_by_its_wait) {
  thread_pool pool(2);
  const uint64_t failing = pool.give([](size_t) { throw std::runtime_error("task"); });
  std::atomic<bool> ran{false};
  const uint64_t fine = pool.give([&](size_t) { ran = true; });
  EXPECT_THROW(pool.wait(failing), std::runtime_error);
  pool.wait(fine);
  EXPECT_TRUE(ran);
}

TEST(thread_pool, every_task_given_runs_before_the_pool_is_gone) {
  std::atomic<int> ran{0};
  // The first task holds the thread until all are given.
  std::mutex hold;
  {
    std::unique_lock<std::mutex> holding(hold);
    thread_pool pool(1);
    pool.give_unwaited([&](size_t) { std::lock_guard<std::mutex> wait_for(hold); ++ran; });
    for (int i = 0; i < 5; ++i) pool.give([&](size_t) { ++ran; });
    for (int i = 0; i < 5; ++i) pool.give_unwaited([&](size_t) { ++ran; });
    // The pool, declared last, is destroyed first and has to finish its tasks; with the lock still
    // held, its only thread would block forever.
    holding.unlock();
  }
  // One blocked task, five with tickets nobody waits on and five unwaited: 1 + 5 + 5 = 11.
  EXPECT_EQ(ran, 11);
}

}  // namespace
}  // namespace tallier

// How many threads the run gives each kind of work.
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/thread_count.h"

namespace tallier {
namespace {

TEST(thread_count, flushes_wait_apart_but_for_nothing_on_one_processor) {
  struct flush_case {
    size_t processors;
    bool waits_for_disk;
    bool apart;
    bool asked;  // whether the file system is looked at
  };
  const flush_case cases[] = {
      {1, true, true, true},    // one processor, a disk: the flushes wait apart
      {1, false, false, true},  // one processor, files in memory: at once
      {2, false, true, false},  // more processors: apart, nothing asked
      {4, true, true, false},
  };
  for (const flush_case& c : cases) {
    bool asked = false;
    const bool apart = flushes_apart(c.processors, [&] {
      asked = true;
      return c.waits_for_disk;
    });
    EXPECT_EQ(apart, c.apart) << c.processors << " processors, disk " << c.waits_for_disk;
    EXPECT_EQ(asked, c.asked) << c.processors << " processors, disk " << c.waits_for_disk;
  }
}

TEST(thread_count, flushing_threads_side_by_side_only_when_apart) {
  struct threads_case {
    size_t flushes;
    bool apart;
    size_t threads;
  };
  const threads_case cases[] = {
      {0, true, 0}, {1, true, 1}, {3, true, 3}, {200, true, most_threads},
      {0, false, 0}, {1, false, 1}, {200, false, 1},
  };
  for (const threads_case& c : cases) {
    EXPECT_EQ(flushing_threads(c.flushes, c.apart), c.threads) << c.flushes << " flushes, apart " << c.apart;
  }
}

}  // namespace
}  // namespace tallier

// Flushes begun while the run goes on, claimed when the run needs them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/background_flush.h"
#include "platform/dos_text.h"

namespace tallier {
namespace {

namespace fs = std::filesystem;

// A scratch directory with one written file, NEW.BBS, removed afterwards.
class background_flush_test : public testing::Test {
 protected:
  background_flush_test()
      : dir(fs::temp_directory_path() / ("tallier-flush-" + std::to_string(::getpid()))),
        file((dir / "NEW.BBS").string()) {
    fs::create_directories(dir);
    std::ofstream(file) << "text";
  }
  ~background_flush_test() override { fs::remove_all(dir); }

  const fs::path dir;
  const std::string file;
};

TEST_F(background_flush_test, each_flush_is_claimed_once_with_its_own_result) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[1]);

  background_flush flush;
  io_status result{EIO};
  EXPECT_FALSE(flush.claim(file, &result)) << "nothing was started";
  ASSERT_TRUE(flush.start(file, ::open(file.c_str(), O_RDONLY)));
  // A pipe cannot be flushed: its error is the result of its own flush.
  ASSERT_TRUE(flush.start("pipe", pipe_ends[0]));
  // A second flush of a path not yet claimed is left to the caller.
  const int again = ::open(file.c_str(), O_RDONLY);
  EXPECT_FALSE(flush.start(file, again));
  ::close(again);

  ASSERT_TRUE(flush.claim(file, &result));
  EXPECT_TRUE(result.ok());
  ASSERT_TRUE(flush.claim("pipe", &result));
  EXPECT_EQ(result.error, EINVAL);
  EXPECT_FALSE(flush.claim(file, &result)) << "claimed once";
}

TEST_F(background_flush_test, a_flush_made_at_once_leaves_the_descriptor_to_its_owner) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[1]);

  background_flush flush;
  const int fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_TRUE(flush.flush_now(file, fd));
  EXPECT_FALSE(flush.flush_now(file, fd)) << "its result waits to be claimed";
  EXPECT_FALSE(flush.start(file, fd)) << "nor is it started on the thread";
  ASSERT_TRUE(flush.flush_now("pipe", pipe_ends[0]));
  // Flushed, and still open for the caller to close.
  EXPECT_EQ(::close(fd), 0);
  EXPECT_EQ(::close(pipe_ends[0]), 0);

  io_status result{EIO};
  ASSERT_TRUE(flush.claim(file, &result));
  EXPECT_TRUE(result.ok());
  ASSERT_TRUE(flush.claim("pipe", &result));
  EXPECT_EQ(result.error, EINVAL) << "its own result, as on the thread";
  EXPECT_FALSE(flush.claim(file, &result)) << "claimed once";
}

TEST_F(background_flush_test, a_flush_claimed_from_two_threads_at_once_goes_to_one) {
  for (int round = 0; round < 50; ++round) {
    background_flush flush;
    ASSERT_TRUE(flush.start(file, ::open(file.c_str(), O_RDONLY)));
    std::atomic<int> claimed{0};
    auto claim = [&] {
      io_status result;
      if (flush.claim(file, &result) && result.ok()) ++claimed;
    };
    std::thread other(claim);
    claim();
    other.join();
    EXPECT_EQ(claimed.load(), 1) << "round " << round;
  }
}

TEST_F(background_flush_test, a_kept_text_is_durable_through_sync_file) {
  // The real system: keep() begins the flush, sync_file gives its result,
  // and a file not kept so is flushed by sync_file itself.
  env& e = env::system();
  text_file_replacement kept(e, (dir / "FILES.BAK").string());
  ASSERT_TRUE(kept.open().ok());
  kept.writer().write("new text\n");
  ASSERT_TRUE(kept.keep().ok());
  EXPECT_TRUE(e.sync_file(kept.new_path()).ok());
  EXPECT_TRUE(e.sync_file(kept.new_path()).ok()) << "flushed again, by itself";
  std::ifstream in(kept.new_path(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new text\r\n");
  EXPECT_EQ(e.sync_file((dir / "MISSING").string()).error, ENOENT);
}

}  // namespace
}  // namespace tallier

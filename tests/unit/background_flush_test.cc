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

TEST(background_flush, each_flush_is_claimed_once_with_its_own_result) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tallier-flush-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "NEW.BBS").string();
  std::ofstream(file) << "text";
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
  fs::remove_all(dir);
}

TEST(background_flush, a_flush_claimed_from_two_threads_at_once_goes_to_one) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tallier-claims-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "NEW.BBS").string();
  std::ofstream(file) << "text";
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
  fs::remove_all(dir);
}

TEST(background_flush, a_kept_text_is_durable_through_sync_file) {
  // The real system: keep() begins the flush, sync_file gives its result,
  // and a file not kept so is flushed by sync_file itself.
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tallier-kept-" + std::to_string(::getpid()));
  fs::create_directories(dir);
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
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tallier

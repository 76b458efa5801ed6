// Lines added to a log once, whatever a killed run left in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log_append.h"

namespace tallier {
namespace {

namespace fs = std::filesystem;

TEST(append_once, adds_what_is_not_there_yet) {
  const std::string lines = "LINE ONE\r\nLINE TWO\r\n";
  const struct {
    const char* what;
    bool exists;
    std::string before;  // the file's bytes before the call
    uint64_t size_before;
    std::string after;
  } cases[] = {
      {"no file yet", false, "", 0, lines},
      {"the size recorded", true, "OLD\r\n", 5, "OLD\r\n" + lines},
      {"a first part there", true, "OLD\r\nLINE O", 5, "OLD\r\n" + lines},
      {"all there", true, "OLD\r\n" + lines, 5, "OLD\r\n" + lines},
      {"all there and more after", true, "OLD\r\n" + lines + "NEXT\r\n", 5, "OLD\r\n" + lines + "NEXT\r\n"},
      {"cut shorter since", true, "OL", 5, "OL" + lines},
      {"someone else's lines", true, "OLD\r\nTHEIRS\r\n", 5, "OLD\r\nTHEIRS\r\n" + lines},
      {"removed since", false, "", 5, lines},
  };
  const fs::path dir = fs::temp_directory_path() / ("tallier-append-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "TALLIER.LOG").string();
  for (const auto& c : cases) {
    fs::remove(path);
    if (c.exists) std::ofstream(path, std::ios::binary) << c.before;
    EXPECT_TRUE(append_once(env::system(), path, lines, c.size_before).ok()) << c.what;
    std::ostringstream held;
    held << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(held.str(), c.after) << c.what;
    uint64_t size = 1;
    EXPECT_TRUE(file_size(env::system(), path, &size).ok()) << c.what;
    EXPECT_EQ(size, c.after.size()) << c.what;
  }
  fs::remove(path);
  uint64_t size = 1;
  EXPECT_TRUE(file_size(env::system(), path, &size).ok());
  EXPECT_EQ(size, 0u);
  // A directory is no log.
  EXPECT_FALSE(append_once(env::system(), dir.string(), lines, 0).ok());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tallier

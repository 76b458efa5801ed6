// Lines added to a log once, whatever a killed run left in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "commit/log_append.h"
#include "memory_env.h"

namespace tallier {
namespace {

namespace fs = std::filesystem;

// Each case puts the file in a state a killed run could leave, calls append_once with the size
// recorded before the lines were added, and compares every byte. The lines must end up there
// exactly once, and text past that size that is not theirs must stay.
TEST(append_once, adds_what_is_not_there_yet) {
  const std::string lines = "LINE ONE\r\nLINE TWO\r\n";
  const struct {
    const char* what;
    bool exists;
    std::string before;  // the file's bytes before the call
    // Where the lines were to begin. With 5, "OLD\r\nLINE O" already holds the first 6 bytes of
    // the lines from offset 5, so only the rest may be added. The file can also be shorter than
    // this, or gone.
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
    // Without this the file of the case before would still be there for the cases that need none.
    fs::remove(path);
    if (c.exists) std::ofstream(path, std::ios::binary) << c.before;
    EXPECT_TRUE(append_once(env::system(), path, lines, c.size_before).ok()) << c.what;
    std::ostringstream held;
    held << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(held.str(), c.after) << c.what;
    log_end end;
    EXPECT_TRUE(find_log_end(env::system(), path, &end).ok()) << c.what;
    EXPECT_EQ(end.size, c.after.size()) << c.what;
    // Every expected text ends in a newline, so this is false throughout; the cut case follows
    // below.
    EXPECT_EQ(end.cut, c.after.back() != '\n') << c.what;
  }
  fs::remove(path);
  // Starts from values that are wrong for a missing file, so the call has to reset both.
  log_end end{1, true};
  EXPECT_TRUE(find_log_end(env::system(), path, &end).ok());
  EXPECT_EQ(end.size, 0u);
  EXPECT_FALSE(end.cut);
  std::ofstream(path, std::ios::binary) << "OLD\r\nCUT LI";
  EXPECT_TRUE(find_log_end(env::system(), path, &end).ok());
  // 5 bytes of "OLD\r\n" and 6 of "CUT LI": the unfinished line counts towards the size.
  EXPECT_EQ(end.size, 11u);
  EXPECT_TRUE(end.cut);
  // A directory is no log.
  EXPECT_FALSE(append_once(env::system(), dir.string(), lines, 0).ok());
  fs::remove_all(dir);
}

// Durable, whatever part of the lines a killed run had added: the power lost
// right after the call leaves them all.
TEST(append_once, flushes_the_lines_a_killed_run_added) {
  const std::string lines = "LINE ONE\r\nLINE TWO\r\n";
  // None, a part and all of the lines. In the last case nothing is left to append, yet the flush
  // is still needed.
  for (const std::string& added : {std::string(), std::string("LINE O"), lines}) {
    memory_env e;
    e.put("/TALLIER.LOG", "OLD\r\n");
    std::unique_ptr<writable_file> killed_run;
    ASSERT_TRUE(e.open_append("/TALLIER.LOG", &killed_run).ok());
    // Appended but never synced, so these bytes are lost with the power unless append_once flushes
    // them.
    ASSERT_TRUE(killed_run->append(added).ok());
    EXPECT_TRUE(append_once(e, "/TALLIER.LOG", lines, 5).ok()) << added;
    e.lose_power(unflushed_text::lost);
    EXPECT_EQ(*e.get("/TALLIER.LOG"), "OLD\r\n" + lines) << "after \"" << added << "\" was added";
  }
}

}  // namespace
}  // namespace tallier

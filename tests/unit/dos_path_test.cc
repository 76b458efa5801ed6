// Mapping DOS paths onto host paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "memory_env.h"
#include "platform/dos_path.h"
#include "working_directory.h"

namespace tallier {
namespace {

namespace fs = std::filesystem;

// A file system (the real one unless `target` is given) with a chosen set
// of environment variables and, when `current` is given, that directory
// taken for the current one.
class fixed_env : public env_wrapper {
 public:
  explicit fixed_env(std::map<std::string, std::string> vars, std::string current = "",
                     env& target = env::system())
      : env_wrapper(target), vars_(std::move(vars)), current_(std::move(current)) {}
  const char* get_env(const char* name) override {
    auto it = vars_.find(name);
    return it == vars_.end() ? nullptr : it->second.c_str();
  }
  io_status real_path(const std::string& path, std::string* resolved) override {
    return env_wrapper::real_path(path == "." && !current_.empty() ? current_ : path, resolved);
  }

 private:
  std::map<std::string, std::string> vars_;
  std::string current_;
};

// Drive C and the current directory lie in a scratch directory of their
// own, the current one two levels down, so that a relative path that climbs
// reads nothing outside it.
class dos_path_test : public testing::Test {
 protected:
  void SetUp() override {
    scratch_ = fs::temp_directory_path() / ("tallier-path-" + std::to_string(::getpid()));
    root_ = scratch_ / "drive";
    fs::create_directories(root_ / "Files" / "upload");
    std::ofstream(root_ / "Files" / "upload" / "files.bbs") << "x";
    std::ofstream(root_ / "Files" / "upload" / "Files.Bbs") << "x";
    fs::create_directories(scratch_ / "work" / "here");
    in_scratch_.emplace(scratch_ / "work" / "here");
  }
  void TearDown() override {
    in_scratch_.reset();
    fs::remove_all(scratch_);
  }
  fs::path scratch_;
  fs::path root_;
  std::optional<working_directory> in_scratch_;
};

TEST_F(dos_path_test, drive_prefix_and_rooted_paths) {
  const std::string r = root_.string(), d = (scratch_ / "d").string();
  fixed_env with_c({{"TALLIER_DRIVE_C", r}, {"TALLIER_DRIVE_D", d}});
  struct row {
    const char* dos;
    std::string host;
  } rows[] = {
      {"C:\\FILES\\NEW\\X.BBS", r + "/Files/NEW/X.BBS"},
      {"c:FILES", r + "/Files"},
      {"\\FILES\\UPLOAD", r + "/Files/upload"},
      {"/FILES/UPLOAD/", r + "/Files/upload"},
      {"D:\\A\\B", d + "/A/B"},
      // Drive E has no variable while others have: refused.
      {"E:\\A\\B", ""},
      {"E:B", ""},
      {"REL\\PATH.TXT", "REL/PATH.TXT"},
      {"", ""},
      // "." and ".." one component at a time; ".." at a drive's root stays.
      {"C:\\..\\..\\FILES\\X.BBS", r + "/Files/X.BBS"},
      {"C:\\FILES\\UPLOAD\\..\\..\\..\\X", r + "/X"},
      {"\\FILES\\.\\UPLOAD\\.\\FILES.BBS", r + "/Files/upload/Files.Bbs"},
      {"C:..\\.", r},
      {"/../FILES/../..", r},
      {"D:\\..\\A", d + "/A"},
      // The current directory of the test lies on no mapped drive: a
      // relative path climbs no higher than it.
      {"..\\A", "A"},
      {"A\\..\\..\\B", "B"},
      {"A\\.\\..", "."},
  };
  for (const row& x : rows) EXPECT_EQ(host_path(with_c, x.dos), x.host) << x.dos;

  // With no drive mapped, the drive is the host root: the climb is the
  // host's. The files are in memory, so that the host's root is not read.
  memory_env nothing;
  fixed_env without({}, "", nothing);
  EXPECT_EQ(host_path(without, "C:\\FILES"), "/FILES");
  EXPECT_EQ(host_path(without, "\\MAX\\MAX.LOG"), "/MAX/MAX.LOG");
  EXPECT_EQ(host_path(without, "C:\\..\\X"), "/X");
  EXPECT_EQ(host_path(without, "..\\..\\X"), "../../X");
}

// A relative path climbs as far as the directory of the drive that holds
// the current directory: the innermost of nested drives, found through
// links.
TEST_F(dos_path_test, relative_paths_stop_at_the_root_of_the_current_drive) {
  fs::create_directory_symlink(root_, root_ / "drive-link");
  const std::string r = root_.string(), upload = r + "/Files/upload";
  struct row {
    std::map<std::string, std::string> drives;
    std::string current;
    const char* dos;
    const char* host;
  } rows[] = {
      {{{"TALLIER_DRIVE_C", r}}, upload, "..\\..\\..\\..\\OUTSIDE\\X.BBS", "../../OUTSIDE/X.BBS"},
      {{{"TALLIER_DRIVE_C", r}}, upload, "..\\A\\..\\..\\..\\X", "../../X"},
      {{{"TALLIER_DRIVE_C", r}}, r, "..\\X", "X"},
      {{{"TALLIER_DRIVE_C", "/"}}, "/", "..\\X", "X"},
      {{{"TALLIER_DRIVE_C", r + "/drive-link"}}, upload, "..\\..\\..\\X", "../../X"},
      {{{"TALLIER_DRIVE_C", r}, {"TALLIER_DRIVE_D", r + "/Files"}}, upload, "..\\..\\X", "../X"},
      // A drive whose name only begins like the current directory's.
      {{{"TALLIER_DRIVE_C", r + "/File"}}, upload, "..\\X", "X"},
      {{{"TALLIER_DRIVE_C", r}}, r + "/missing", "..\\X", "X"},
  };
  for (const row& x : rows) {
    fixed_env e(x.drives, x.current);
    EXPECT_EQ(host_path(e, x.dos), x.host) << x.dos << " in " << x.current;
  }
}

TEST_F(dos_path_test, case_insensitive_components_take_first_in_byte_order) {
  fixed_env e({{"TALLIER_DRIVE_C", root_.string()}});
  // "Files.Bbs" sorts before "files.bbs" in byte order.
  EXPECT_EQ(host_path(e, "\\FILES\\UPLOAD\\FILES.BBS"), root_.string() + "/Files/upload/Files.Bbs");
  // An exact spelling wins.
  EXPECT_EQ(host_path(e, "\\files\\upload\\files.bbs"), root_.string() + "/Files/upload/files.bbs");
  // A file to be created keeps the spelling given.
  EXPECT_EQ(host_path(e, "\\FILES\\UPLOAD\\FILES.BAK"), root_.string() + "/Files/upload/FILES.BAK");
}

TEST(equal_nocase, folds_only_ascii_letters) {
  EXPECT_TRUE(equal_nocase("Editor.Zip", "EDITOR.ZIP"));
  EXPECT_FALSE(equal_nocase("EDITOR.ZIP", "EDITOR.ZI"));
  EXPECT_FALSE(equal_nocase("\xE9", "\xC9"));
  EXPECT_FALSE(equal_nocase("[", "{"));
}

TEST(upper_view, upper_cases_only_ascii_letters_and_copies_only_then) {
  // Every byte value at every place of texts shorter than a word, of a
  // word, and of words and the bytes after them.
  std::string buffer;
  for (size_t length : {3, 8, 11, 16, 21}) {
    for (int b = 0; b < 256; ++b) {
      for (size_t at = 0; at < length; ++at) {
        std::string text(length, 'X');
        text[at] = static_cast<char>(b);
        std::string want = text;
        upper(want);
        const std::string_view got = upper_view(text, buffer);
        EXPECT_EQ(got, want) << b << " at " << at << " of " << length;
        // The text itself comes back when it has no small letter.
        EXPECT_EQ(got.data() == text.data(), want == text) << b << " at " << at << " of " << length;
      }
    }
  }
}

}  // namespace
}  // namespace tallier

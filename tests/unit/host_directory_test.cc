// The split of a host path at its last '/'.
#include <gtest/gtest.h>

#include "platform/host_directory.h"

namespace tallier {
namespace {

// Both ends of the split are tried: no slash leaves the directory empty, a slash at the end leaves
// the name empty. The directory keeps its slash, and a double slash is not folded: "a//b" gives
// "a//" and "b".
TEST(host_directory, splits_a_host_path_at_its_last_slash) {
  struct row {
    const char* path;
    const char* directory;
    const char* name;
    const char* to_open;
  } rows[] = {
      {"/srv/bbs/FILES/FILES.BBS", "/srv/bbs/FILES/", "FILES.BBS", "/srv/bbs/FILES/"},
      {"/FILES.BBS", "/", "FILES.BBS", "/"},
      {"FILES.BBS", "", "FILES.BBS", "."},
      {"FILES/FILES.BBS", "FILES/", "FILES.BBS", "FILES/"},
      {"/srv/bbs/", "/srv/bbs/", "", "/srv/bbs/"},
      {"a//b", "a//", "b", "a//"},
      {"", "", "", "."},
  };
  for (const row& r : rows) {
    EXPECT_EQ(host_directory(r.path), r.directory) << r.path;
    EXPECT_EQ(host_file_name(r.path), r.name) << r.path;
    // An empty directory names nothing that can be opened, so "FILES.BBS" gives "." here.
    EXPECT_EQ(directory_to_open(r.path), r.to_open) << r.path;
    // Directory and name make the path again.
    EXPECT_EQ(std::string(host_directory(r.path)) + std::string(host_file_name(r.path)), r.path);
  }
}

}  // namespace
}  // namespace tallier

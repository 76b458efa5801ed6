// A whole tree as a run left it: every name below a directory with its
// type, permission bits and bytes (a link's target), for tests that a run
// changed nothing at all, or the same as another run.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace e2e {

using tree_snapshot = std::map<std::string, std::string>;

// Each name below `root` (relative to it) and what it is: "dir 755",
// "file 644 <bytes>" or "link -> <target>".
inline tree_snapshot snapshot_of(const std::string& root) {
  tree_snapshot tree;
  namespace fs = std::filesystem;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    const std::string path = entry.path().string();
    if (::lstat(path.c_str(), &st) != 0) continue;
    std::ostringstream what;
    what << std::oct << (st.st_mode & 07777) << std::dec;
    std::string text;
    if (S_ISLNK(st.st_mode)) {
      text = "link -> " + fs::read_symlink(entry.path()).string();
    } else if (S_ISDIR(st.st_mode)) {
      text = "dir " + what.str();
    } else {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      text = "file " + what.str() + " " + bytes.str();
    }
    tree[fs::relative(entry.path(), root).string()] = text;
  }
  return tree;
}

}  // namespace e2e

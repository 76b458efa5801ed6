// Splitting DOS paths into directory, name and extension.
#include <gtest/gtest.h>

#include "core/path_split.h"

namespace tallier {
namespace {

TEST(split_path, splits_paths_into_their_three_parts) {
  struct row {
    const char* path;
    const char* changed;  // the path as the split leaves it
    const char* pathname;
    const char* fname;
    const char* ext;
  } rows[] = {
      {"C:\\FILES\\UPLOADS\\FILES.BBS", "C:\\FILES\\UPLOADS\\FILES.BBS", "C:\\FILES\\UPLOADS\\",
       "FILES", ".BBS"},
      {"C:/FILES/FILES.BBS", "C:\\FILES\\FILES.BBS", "C:\\FILES\\", "FILES", ".BBS"},
      {"FILES.BBS", "FILES.BBS", "", "FILES", ".BBS"},
      {"C:FILES.BBS", "C:FILES.BBS", "C:", "FILES", ".BBS"},
      {"C:\\FILES\\", "C:\\FILES\\", "C:\\FILES\\", "", ""},
      {"C:\\NEW.DIR\\FILES", "C:\\NEW.DIR\\FILES", "C:\\NEW.DIR\\", "FILES", ""},
      {".BBS", ".BBS", "", "", ".BBS"},
      {"README.", "README.", "", "README", "."},
      {"A/B", "A\\B", "A\\", "B", ""},
      // The first colon ends the directory when there is no backslash.
      {"C:D:X.Y", "C:D:X.Y", "C:", "D:X", ".Y"},
      {"", "", "", "", ""},
      // Names longer than the DOS widths stay whole.
      {"C:\\LONGDIRECTORY\\VERYLONGNAME.TEXT", "C:\\LONGDIRECTORY\\VERYLONGNAME.TEXT",
       "C:\\LONGDIRECTORY\\", "VERYLONGNAME", ".TEXT"},
  };
  // Reused parts, as the readers reuse them: nothing of an earlier split stays.
  std::string pathname = "OLD\\", fname = "OLD", ext = ".OLD";
  for (const row& r : rows) {
    std::string path = r.path;
    split_path(path, pathname, fname, ext);
    EXPECT_EQ(path, r.changed) << r.path;
    EXPECT_EQ(pathname, r.pathname) << r.path;
    EXPECT_EQ(fname, r.fname) << r.path;
    EXPECT_EQ(ext, r.ext) << r.path;
    // The name alone, as the log readers take it, without any change.
    EXPECT_EQ(file_name(r.path), std::string(r.fname) + r.ext) << r.path;
  }
}

TEST(split_path, the_name_starts_after_the_last_separator_wherever_it_stands) {
  // Paths of every length up to three blocks of the search, with a backslash
  // or slash (and a colon) at every place, against a walk back byte by byte.
  for (size_t length = 0; length <= 40; ++length) {
    for (size_t at = 0; at < length; ++at) {
      for (char separator : {'\\', '/', ':'}) {
        std::string path(length, 'N');
        path[at] = separator;
        if (at > 3) path[at / 2] = '\\';
        size_t want = 0;
        for (size_t i = path.size(); i > 0 && want == 0; --i) {
          if (path[i - 1] == '\\' || path[i - 1] == '/') want = i;
        }
        if (want == 0 && path.find(':') != std::string::npos) want = path.find(':') + 1;
        EXPECT_EQ(name_start(path), want) << path;
      }
    }
  }
}

TEST(split_path, keeps_nul_bytes_as_ordinary_characters) {
  std::string path("A\\B\0C.D\0E", 9), pathname, fname, ext;
  split_path(path, pathname, fname, ext);
  EXPECT_EQ(pathname, "A\\");
  EXPECT_EQ(fname, std::string("B\0C", 3));
  EXPECT_EQ(ext, std::string(".D\0E", 4));
  EXPECT_EQ(file_name(path), std::string("B\0C.D\0E", 7));
}

}  // namespace
}  // namespace tallier

// Splitting DOS paths into directory, name and extension.
#include <gtest/gtest.h>

#include "listing/path_split.h"

namespace tallier {
namespace {

TEST(pathsplit, splits_every_kind_of_path) {
  struct row {
    std::string path, changed, dir, name, ext;
  } rows[] = {
      {"C:\\FILES\\UPLOADS\\FILES.BBS", "C:\\FILES\\UPLOADS\\FILES.BBS", "C:\\FILES\\UPLOADS\\", "FILES", ".BBS"},
      {"C:/FILES/FILES.BBS", "C:\\FILES\\FILES.BBS", "C:\\FILES\\", "FILES", ".BBS"},
      {"FILES.BBS", "FILES.BBS", "", "FILES", ".BBS"},
      {"C:FILES.BBS", "C:FILES.BBS", "C:", "FILES", ".BBS"},
      {"C:\\FILES\\", "C:\\FILES\\", "C:\\FILES\\", "", ""},
      {"C:\\NEW.DIR\\FILES", "C:\\NEW.DIR\\FILES", "C:\\NEW.DIR\\", "FILES", ""},
      {".BBS", ".BBS", "", "", ".BBS"},
      {"README.", "README.", "", "README", "."},
      // The first colon ends the directory when there is no backslash.
      {"C:D:X.Y", "C:D:X.Y", "C:", "D:X", ".Y"},
      // The last dot of the name counts.
      {"A.B.C", "A.B.C", "", "A.B", ".C"},
      {"A/B", "A\\B", "A\\", "B", ""},
      {"", "", "", "", ""},
      // Parts beyond the DOS widths are kept whole.
      {"C:\\LONGDIRECTORYNAME\\VERYLONGFILENAME.TEXT", "C:\\LONGDIRECTORYNAME\\VERYLONGFILENAME.TEXT",
       "C:\\LONGDIRECTORYNAME\\", "VERYLONGFILENAME", ".TEXT"},
  };
  for (row& r : rows) {
    std::string path = r.path, dir = "old", name = "old", ext = "old";
    pathsplit(path, dir, name, ext);
    EXPECT_EQ(path, r.changed) << r.path;
    EXPECT_EQ(dir, r.dir) << r.path;
    EXPECT_EQ(name, r.name) << r.path;
    EXPECT_EQ(ext, r.ext) << r.path;
    EXPECT_EQ(dir + name + ext, r.changed) << r.path;
  }
}

}  // namespace
}  // namespace tallier

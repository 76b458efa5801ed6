// The name a log entry is counted under: its path's file name, upper-cased.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "collect/entry_name.h"

namespace tallier {
namespace {

TEST(upper_file_name, cuts_the_name_and_upper_cases_it) {
  struct row {
    const char* path;
    const char* name;
    bool in_path;  // given as a view into the path
  } rows[] = {
      {"C:\\FILES\\A189\\MAX9455.ZOO", "MAX9455.ZOO", true},
      {"C:\\FILES\\A189\\max9455.Zoo", "MAX9455.ZOO", false},
      // Small letters before the name leave it a view.
      {"c:\\files\\a189\\MAX9455.ZOO", "MAX9455.ZOO", true},
      {"C:/FILES/A189/MAX9455.ZOO", "MAX9455.ZOO", true},
      // The separator at each end of the path's last sixteen bytes.
      {"C:\\FILES\\ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO", true},
      {"C:\\FILES\\abcdefghijklmno", "ABCDEFGHIJKLMNO", false},
      {"C:\\FILES\\ABCDEFGHIJKLM\\", "", true},
      // A name of sixteen bytes or more, or no separator in the last sixteen.
      {"C:\\FILES\\ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", true},
      {"C:\\FILES\\abcdefghijklmnopqrstu.vwx", "ABCDEFGHIJKLMNOPQRSTU.VWX", false},
      {"C:ABCDEFGHIJKLMNOP.ZIP", "ABCDEFGHIJKLMNOP.ZIP", true},
      // Shorter paths than sixteen bytes.
      {"C:\\A\\b.zip", "B.ZIP", false},
      {"C:\\A\\B.ZIP", "B.ZIP", true},
      {"d:x.zip", "X.ZIP", false},
      {"", "", true},
      // Only a-z are letters: other bytes stay as they are.
      {"C:\\FILES\\A189\\\x84{`}.\xe1z", "\x84{`}.\xe1Z", false},
  };
  std::string buffer = "left from an earlier name";
  for (const row& r : rows) {
    const std::string_view path = r.path;
    const std::string_view name = upper_file_name(path, buffer);
    EXPECT_EQ(name, r.name) << r.path;
    const bool in_path = name.data() >= path.data() && name.data() <= path.data() + path.size();
    EXPECT_EQ(in_path, r.in_path) << r.path;
  }
}

}  // namespace
}  // namespace tallier

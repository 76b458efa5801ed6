// The DOS wildcards of the names kept out of the top list.
#include <gtest/gtest.h>

#include "top/top_ignore.h"

namespace tallier {
namespace {

TEST(dos_wildcard_match, table) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"FILES.ZIP", "FILES.ZIP", true},
      {"FILES.ZIP", "files.zip", true},   // letter case ignored
      {"FILES.ZIP", "FILES.ZIPX", false},
      {"FILES.ZIP", "FILES", false},
      {"*.ZIP", "ALLFILES.ZIP", true},
      {"*.ZIP", "ALLFILES.ARJ", false},
      {"*.ZIP", ".ZIP", true},
      {"*.ZIP", "ZIP", false},            // no extension at all
      {"ALLFILES.*", "ALLFILES.ZIP", true},
      {"ALLFILES.*", "ALLFILES", true},   // any extension or none
      {"ALLFILES.*", "ALLFILES1.ZIP", false},
      {"*.*", "README", true},
      {"*.*", "NODELIST.Z23", true},
      {"*", "README", true},
      {"*", "README.TXT", false},         // "*" does not reach across the dot
      {"NODE*", "NODELIST.Z23", false},
      {"NODE*.*", "NODELIST.Z23", true},
      {"NODELIST.?23", "NODELIST.Z23", true},
      {"NODELIST.?23", "NODELIST.Z24", false},
      {"FILE?.*", "FILE1.TXT", true},
      {"FILE?.*", "FILE.TXT", true},      // "?" at the end of its part: one or none
      {"FILE?.*", "FILE12.TXT", false},
      {"?ILE.ZIP", "ILE.ZIP", false},     // elsewhere exactly one
      {"????????.???", "ALLFILES.ZIP", true},
      {"????????.???", "A.B", true},
      {"A*B*C.ZIP", "AXXBYYBC.ZIP", true},  // a star backtracks
      {"A*B*C.ZIP", "AXXBYYBD.ZIP", false},
      {"*S.ZIP", "FILES.ZIP", true},
      {"*S.ZIP", "FILE.ZIP", false},
      {"OLD.FILES.ZIP", "old.files.zip", true},  // parts split at the last dot
      {"*.ZIP", "OLD.FILES.ZIP", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " against " << c.name;
  }
}

TEST(top_ignore_files, patterns_trimmed_and_any_one_matches) {
  top_ignore_files ignore;
  EXPECT_TRUE(ignore.empty());
  ignore.add("   ");
  ignore.add("");
  EXPECT_TRUE(ignore.empty());
  EXPECT_FALSE(ignore.ignores("ALLFILES.ZIP"));
  ignore.add("ALLFILES.ZIP \t");
  ignore.add("\tNODELIST.*");
  EXPECT_FALSE(ignore.empty());
  EXPECT_TRUE(ignore.ignores("allfiles.zip"));
  EXPECT_TRUE(ignore.ignores("NODELIST.Z23"));
  EXPECT_FALSE(ignore.ignores("EDITOR.ZIP"));
}

}  // namespace
}  // namespace tallier

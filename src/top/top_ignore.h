// The file names that are never offered to the top list (TOPIGNOREFILE and
// TOPIGNORELIST): the board's own master lists, the nodelist, bulletins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace tallier {

// Whether a DOS name matches a DOS wildcard pattern, letter case ignored.
// Name and pattern are each split at their last dot into a name part and an
// extension, and the parts are matched separately, so "*" never reaches
// across the dot: "*.ZIP" matches every .ZIP file, "ALLFILES.*" matches
// ALLFILES with any extension or none, and a pattern without a dot matches
// names without an extension only ("*.*" matches every name). "*" matches
// any run of characters of its part, "?" any one character, or none at the
// end of its part (so "FILE?.*" also matches FILE.TXT, as DOS has it).
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

class top_ignore_files {
 public:
  // Adds one pattern, without the blanks and tabs around it; an empty one is
  // no pattern and is not added.
  void add(std::string_view pattern);
  // Adds every name of a text file (TOPIGNORELIST), one a line; empty lines
  // and lines beginning with ";" are passed over. The error of the open or
  // the read; the names read before a read error are kept.
  io_status add_list_file(env& e, const std::string& host_path);
  bool empty() const { return patterns_.empty(); }
  // True when some pattern matches the name.
  bool ignores(std::string_view name) const;

 private:
  std::vector<std::string> patterns_;
};

}  // namespace tallier

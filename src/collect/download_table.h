// The downloads counted in this run, one row per file name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "collect/count.h"

namespace tallier {

struct DLTYPE {
  std::string dlfn;    // name key: base name and extension
  std::string dlpath;  // directory of the first counted entry
  std::string lastdl;  // timestamp text of the latest counted entry
  count_t count = 0;
};

// Hash of texts that also takes views, so look-ups allocate nothing.
struct text_hash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Hash and equality of names that ignore the case of the letters a-z.
struct nocase_hash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const;
};
struct nocase_equal {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

class download_table {
 public:
  explicit download_table(uint16_t maxfiles);

  // Counts one entry under its exact name. True when the table is now full
  // (the caller then warns). The callers call it only while it has room.
  bool update_list(std::string_view path, std::string_view fname, std::string_view date);

  // Adds up the counts of every row whose name equals `name` ignoring the
  // case of letters; false when no row does.
  bool lookup_nocase(std::string_view name, count_t* count) const;

  bool full() const { return dlfiles_.size() >= maxfiles_; }
  uint16_t maxfiles() const { return maxfiles_; }
  uint32_t filecount() const { return static_cast<uint32_t>(dlfiles_.size()); }
  count_t duplicate_dls() const { return duplicate_dls_; }
  const std::vector<DLTYPE>& dlfiles() const { return dlfiles_; }

 private:
  uint16_t maxfiles_;
  std::vector<DLTYPE> dlfiles_;
  count_t duplicate_dls_ = 0;
  // Row of each exact name.
  std::unordered_map<std::string, uint32_t, text_hash, std::equal_to<>> by_name_;
  // Sum of the counts of all rows whose names are equal ignoring case.
  std::unordered_map<std::string, count_t, nocase_hash, nocase_equal> by_folded_name_;
};

}  // namespace tallier

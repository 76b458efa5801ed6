#include "collect/download_table.h"

#include "platform/letter_case.h"

namespace tallier {

size_t nocase_hash::operator()(std::string_view s) const { return folded_hash(s); }

bool nocase_equal::operator()(std::string_view a, std::string_view b) const {
  return equal_nocase(a, b);
}

download_table::download_table(uint16_t maxfiles) : maxfiles_(maxfiles) {
  dlfiles_.reserve(maxfiles);
  by_name_.reserve(maxfiles);
  by_folded_name_.reserve(maxfiles);
}

bool download_table::update_list(std::string_view path, std::string_view fname,
                                 std::string_view date) {
  auto row = by_name_.find(fname);
  if (row != by_name_.end()) {
    DLTYPE& d = dlfiles_[row->second];
    saturating_increment(d.count);
    d.lastdl.assign(date);
    saturating_increment(duplicate_dls_);
  } else {
    by_name_.emplace(std::string(fname), static_cast<uint32_t>(dlfiles_.size()));
    dlfiles_.push_back(DLTYPE{std::string(fname), std::string(path), std::string(date), 1});
  }
  auto sum = by_folded_name_.find(fname);
  if (sum != by_folded_name_.end()) {
    saturating_increment(sum->second);
  } else {
    by_folded_name_.emplace(std::string(fname), 1);
  }
  return full();
}

bool download_table::lookup_nocase(std::string_view name, count_t* count) const {
  auto sum = by_folded_name_.find(name);
  if (sum == by_folded_name_.end()) return false;
  *count = sum->second;
  return true;
}

}  // namespace tallier

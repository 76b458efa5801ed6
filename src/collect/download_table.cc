#include "collect/download_table.h"

namespace tallier {
namespace {

// Upper-cases the letters a-z of a name into `out`; other bytes stay.
std::string_view fold_into(std::string_view name, std::string& out) {
  out.assign(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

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
  auto sum = by_folded_name_.find(fold_into(fname, fold_buf_));
  if (sum != by_folded_name_.end()) {
    saturating_increment(sum->second);
  } else {
    by_folded_name_.emplace(fold_buf_, 1);
  }
  return full();
}

bool download_table::lookup_nocase(std::string_view name, count_t* count) const {
  auto sum = by_folded_name_.find(fold_into(name, fold_buf_));
  if (sum == by_folded_name_.end()) return false;
  *count = sum->second;
  return true;
}

}  // namespace tallier

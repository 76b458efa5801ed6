#include "collect/download_table.h"

#include "core/name_hash.h"
#include "platform/letter_case.h"

namespace tallier {
namespace {

size_t slot_count(uint16_t max_downloads) {
  size_t n = 16;
  while (n < 2 * size_t{max_downloads}) n *= 2;
  return n;
}

}  // namespace

download_table::download_table(uint16_t max_downloads)
    : capacity_(max_downloads),
      mask_(slot_count(max_downloads) - 1),
      by_name_(mask_ + 1),
      by_group_(mask_ + 1) {
  names_.reserve(max_downloads);
  group_of_.reserve(max_downloads);
  group_row_.reserve(max_downloads);
  group_sum_.reserve(max_downloads);
}

size_t download_table::name_slot(std::string_view name) const {
  for (size_t s = exact_name_hash(name) & mask_;; s = (s + 1) & mask_) {
    const uint32_t row = by_name_[s];
    if (row == 0 || names_[row - 1] == name) return s;
  }
}

size_t download_table::group_slot(std::string_view name) const {
  for (size_t s = folded_name_hash(name) & mask_;; s = (s + 1) & mask_) {
    const uint32_t group = by_group_[s];
    if (group == 0 || equal_nocase(names_[group_row_[group - 1]], name)) return s;
  }
}

bool download_table::count_download(std::string_view name) {
  const size_t slot = name_slot(name);
  if (by_name_[slot] != 0) {
    saturating_increment(duplicate_downloads_);
    saturating_increment(group_sum_[group_of_[by_name_[slot] - 1]]);
    return full();
  }
  const auto row = static_cast<uint32_t>(names_.size());
  by_name_[slot] = row + 1;
  const size_t gslot = group_slot(name);
  if (by_group_[gslot] == 0) {
    group_row_.push_back(row);
    group_sum_.push_back(0);
    by_group_[gslot] = static_cast<uint32_t>(group_sum_.size());
  }
  const uint32_t group = by_group_[gslot] - 1;
  group_of_.push_back(group);
  saturating_increment(group_sum_[group]);
  names_.emplace_back(name);
  return full();
}

bool download_table::lookup_nocase(std::string_view name, count_t* count) const {
  const uint32_t group = by_group_[group_slot(name)];
  if (group == 0) return false;
  *count = group_sum_[group - 1];
  return true;
}

}  // namespace tallier

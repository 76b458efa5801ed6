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
      by_group_(mask_ + 1),
      filter_words_mask_((mask_ + 1) / 16 - 1),
      group_filter_(filter_words_mask_ + 1) {
  group_name_.reserve(max_downloads);
  group_sum_.reserve(max_downloads);
  second_.reserve(64);
}

size_t download_table::name_slot(std::string_view name) const {
  for (size_t s = exact_name_hash(name) & mask_;; s = (s + 1) & mask_) {
    const slot& at = by_name_[s];
    if (at.group == 0 || (at.size == name.size() && name_of(at) == name)) return s;
  }
}

size_t download_table::group_slot(std::string_view name, size_t hash) const {
  for (size_t s = hash & mask_;; s = (s + 1) & mask_) {
    const uint32_t group = by_group_[s];
    if (group == 0) return s;
    const slot& first = group_name_[group - 1];
    if (first.size == name.size() && equal_nocase(name_of(first), name)) return s;
  }
}

bool download_table::count_download(std::string_view name) {
  const size_t s = name_slot(name);
  if (by_name_[s].group != 0) {
    saturating_increment(duplicate_downloads_);
    saturating_increment(group_sum_[by_name_[s].group - 1]);
    second_.push_back({static_cast<uint32_t>(s), false, false});
    return full();
  }
  const slot row{static_cast<uint32_t>(names_.size()), static_cast<uint16_t>(name.size()), 0};
  names_.append(name);
  const size_t hash = folded_name_hash(name);
  uint32_t& group = by_group_[group_slot(name, hash)];
  second_.push_back({static_cast<uint32_t>(s), true, group == 0});
  if (group == 0) {
    group_filter_[filter_word(hash)] |= filter_bits(hash);
    group_name_.push_back(row);
    group_sum_.push_back(0);
    group = static_cast<uint32_t>(group_sum_.size());
  }
  by_name_[s] = row;
  by_name_[s].group = static_cast<uint16_t>(group);
  saturating_increment(group_sum_[group - 1]);
  ++rows_;
  if (rows_ >= capacity_) filled_ = true;
  return full();
}

void download_table::start_second() {
  second_.clear();
  duplicates_before_second_ = duplicate_downloads_;
}

count_t download_table::take_back_second() {
  // Undone last first, each row and group leaves the indexes exactly as
  // they were before it came: with linear probing nothing inserted later
  // depends on it. The group filter keeps its bits; it only ever says that
  // a name may be there.
  for (auto entry = second_.rbegin(); entry != second_.rend(); ++entry) {
    slot& row = by_name_[entry->name_slot];
    --group_sum_[row.group - 1];
    if (!entry->new_row) continue;
    if (entry->new_group) {
      const std::string_view name = name_of(row);
      by_group_[group_slot(name, folded_name_hash(name))] = 0;
      group_name_.pop_back();
      group_sum_.pop_back();
    }
    names_.resize(row.start);
    row = slot{};
    --rows_;
  }
  duplicate_downloads_ = duplicates_before_second_;
  const auto taken = static_cast<count_t>(second_.size());
  second_.clear();
  return taken;
}

bool download_table::lookup_nocase(std::string_view name, count_t* count) const {
  return lookup_nocase(start_lookup(name), count);
}

bool download_table::lookup_group(const started_lookup& started, count_t* count) const {
  const uint32_t group = by_group_[group_slot(started.name, started.hash)];
  if (group == 0) return false;
  *count = group_sum_[group - 1];
  return true;
}

}  // namespace tallier

#include "collect/download_table.h"

#include <cstring>

#include "core/name_hash.h"
#include "platform/byte_search.h"
#include "platform/letter_case.h"

namespace tallier {
namespace {

// A power of two of at least 16 and at least `at_least`.
size_t slot_count(size_t at_least) {
  size_t n = 16;
  while (n < at_least) n *= 2;
  return n;
}

}  // namespace

download_table::download_table(uint16_t max_downloads)
    : capacity_(max_downloads),
      mask_(slot_count(size_t{max_downloads} + max_downloads / 2) - 1),
      by_name_(mask_ + 1),
      group_mask_(slot_count(2 * size_t{max_downloads}) - 1),
      by_group_(group_mask_ + 1),
      filter_words_mask_((group_mask_ + 1) / 16 - 1),
      group_filter_(filter_words_mask_ + 1) {
  group_first_.reserve(max_downloads);
  group_more_.reserve(max_downloads);
  second_.reserve(64);
}

[[gnu::always_inline]] inline bool download_table::holds(const slot& s, std::string_view name) const {
  if (s.size != name.size()) return false;
  if (name.size() <= inline_size) return same_bytes(s.text, name.data(), name.size());
  return std::memcmp(long_names_.data() + s.start, name.data(), name.size()) == 0;
}

// Inline in count_download, its one caller: a call of its own cost as much
// as a probe.
[[gnu::always_inline]] inline size_t download_table::name_slot(const started_count& started) const {
  for (size_t s = started.hash & mask_;; s = (s + 1) & mask_) {
    const slot& at = by_name_[s];
    if (at.group == 0 || holds(at, started.name)) return s;
  }
}

size_t download_table::group_slot(std::string_view name, size_t hash) const {
  for (size_t s = hash & group_mask_;; s = (s + 1) & group_mask_) {
    const uint32_t group = by_group_[s];
    if (group == 0) return s;
    const std::string_view first = name_of(by_name_[group_first_[group - 1]]);
    if (first.size() == name.size() && equal_nocase(first, name)) return s;
  }
}

bool download_table::count_download(const started_count& started) {
  const size_t s = name_slot(started);
  slot& row = by_name_[s];
  if (row.group != 0) {
    saturating_increment(duplicate_downloads_);
    saturating_increment(row.count);
    if (!row.first_of_group) saturating_increment(group_more_[row.group - 1]);
    second_.push_back({static_cast<uint32_t>(s), false, false});
    return full();
  }
  const std::string_view name = started.name;
  row.size = static_cast<uint16_t>(name.size());
  if (name.size() <= inline_size) {
    if (!name.empty()) std::memcpy(row.text, name.data(), name.size());
  } else {
    row.start = static_cast<uint32_t>(long_names_.size());
    long_names_.append(name);
  }
  const size_t hash = folded_name_hash(name);
  uint32_t& group = by_group_[group_slot(name, hash)];
  second_.push_back({static_cast<uint32_t>(s), true, group == 0});
  if (group == 0) {
    group_filter_[filter_word(hash)] |= filter_bits(hash);
    group_first_.push_back(static_cast<uint32_t>(s));
    group_more_.push_back(0);
    group = static_cast<uint32_t>(group_first_.size());
    row.first_of_group = true;
  } else {
    saturating_increment(group_more_[group - 1]);
  }
  row.group = static_cast<uint16_t>(group);
  row.count = 1;
  ++rows_;
  if (rows_ >= capacity_) filled_ = true;
  return full();
}

count_t download_table::take_back_second() {
  // Undone last first, each row and group leaves the indexes exactly as
  // they were before it came: with linear probing nothing inserted later
  // depends on it. The group filter keeps its bits; it only ever says that
  // a name may be there.
  for (auto entry = second_.rbegin(); entry != second_.rend(); ++entry) {
    slot& row = by_name_[entry->name_slot];
    --row.count;
    if (!row.first_of_group) --group_more_[row.group - 1];
    if (!entry->new_row) continue;
    if (entry->new_group) {
      const std::string_view name = name_of(row);
      by_group_[group_slot(name, folded_name_hash(name))] = 0;
      group_first_.pop_back();
      group_more_.pop_back();
    }
    if (row.size > inline_size) long_names_.resize(row.start);
    row = slot{};
    --rows_;
  }
  duplicate_downloads_ = duplicates_before_second_;
  const auto taken = static_cast<count_t>(second_.size());
  second_.clear();
  return taken;
}

bool download_table::lookup_nocase(std::string_view name, count_t* count) const {
  return lookup_nocase(started_lookup{name, folded_name_hash(name)}, count);
}

bool download_table::lookup_group(const started_lookup& started, count_t* count) const {
  const uint32_t group = by_group_[group_slot(started.name, started.hash)];
  if (group == 0) return false;
  *count = group_sum(group - 1);
  return true;
}

}  // namespace tallier

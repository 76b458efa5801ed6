/*
 * Counts downloads in an open-addressing index of exact names, and links the rows whose names
 * differ only in case into groups, which the listing look-up sums. A count first tries the name as
 * a 12-byte key held inside its slot; empty, longer or NUL-ended names go through long_name_slot
 * to a shared string. A new row also enters the group index, and a new group its filter. Each
 * count is noted in second_, from which take_back_second undoes the current second in reverse, so
 * start_second must come before the entries it may have to undo.
 */
#include "collect/download_table.h"

#include <bit>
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

template <typename word>
word load(const char* at) {
  word w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

}  // namespace

// For 50 downloads: 50 + 25 = 75 gives 128 name slots, 2 * 50 = 100 gives 128 group slots, and 128
// / 16 gives 8 filter words. Powers of two let a mask wrap each probe; the slots left free end the
// probe for an absent name.
download_table::download_table(uint16_t max_downloads)
    : capacity_(max_downloads),
      mask_(slot_count(size_t{max_downloads} + max_downloads / 2) - 1),
      by_name_(mask_ + 1),
      by_name_rest_(mask_ + 1),
      group_mask_(slot_count(2 * size_t{max_downloads}) - 1),
      by_group_(group_mask_ + 1),
      filter_words_mask_((group_mask_ + 1) / 16 - 1),
      group_filter_(filter_words_mask_ + 1) {
  group_first_.reserve(max_downloads);
  second_.resize(64);
}

[[gnu::always_inline]] inline bool download_table::key_of(std::string_view name, name_key& key) {
  const size_t n = name.size();
  // Zero padding marks the end of a key, so a name ending in NUL would get the same key as the
  // name without it.
  if (n == 0 || n > key_size || name[n - 1] == 0) return false;
  const char* p = name.data();
  if constexpr (std::endian::native == std::endian::little) {
    // Two overlapping words or halves; the bytes past the name shifted out.
    if (n >= 8) {
      key.head = load<uint64_t>(p);
      // With n = 9 the second load covers bytes 5 to 8, and the shift by 24 leaves byte 8 alone.
      // With n = 8 the shift is 32, which needs the widening to 64 bits to be defined.
      key.tail = static_cast<uint32_t>(uint64_t{load<uint32_t>(p + n - 4)} >> (8 * (key_size - n)));
    } else if (n >= 4) {
      key.head = load<uint32_t>(p) | uint64_t{load<uint32_t>(p + n - 4)} << (8 * (n - 4));
      key.tail = 0;
    } else {
      auto byte_at = [p](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])} << (8 * i); };
      // Lengths 1, 2 and 3 read bytes 0,0,0, then 0,1,1, then 0,1,2; repeated bytes merge in the
      // OR.
      key.head = byte_at(0) | byte_at(n / 2) | byte_at(n - 1);
      key.tail = 0;
    }
  } else {
    slot padded;
    std::memcpy(padded.key, p, n);
    key = key_in(padded);
  }
  return true;
}

[[gnu::always_inline]] inline download_table::name_key download_table::key_in(const slot& s) {
  return {load<uint64_t>(s.key), load<uint32_t>(s.key + 8)};
}

std::string_view download_table::name_of(size_t s) const {
  const slot& at = by_name_[s];
  size_t size = key_size;
  while (size > 0 && at.key[size - 1] == 0) --size;
  if (size != 0) return {at.key, size};
  const slot_rest& rest = by_name_rest_[s];
  return {long_names_.data() + rest.start, rest.size};
}

// Both probes inline in count_download, their one caller: a call of its
// own cost as much as a probe.
[[gnu::always_inline]] inline size_t download_table::key_slot(name_key key, size_t hash) const {
  for (size_t s = hash & mask_;; s = (s + 1) & mask_) {
    const slot& at = by_name_[s];
    const name_key held = key_in(at);
    if (held.head == key.head && held.tail == key.tail) return s;
    // A zero key beside a count belongs to a long name, so the probe goes past it; stopping there
    // would overwrite that row.
    if ((held.head | held.tail | at.count) == 0) return s;
  }
}

[[gnu::always_inline]] inline size_t download_table::long_name_slot(const started_count& started) const {
  const std::string_view name = started.name;
  for (size_t s = started.hash & mask_;; s = (s + 1) & mask_) {
    const slot& at = by_name_[s];
    const name_key held = key_in(at);
    if ((held.head | held.tail) != 0) continue;
    if (at.count == 0) return s;
    const slot_rest& rest = by_name_rest_[s];
    if (rest.size == name.size() && same_bytes(long_names_.data() + rest.start, name.data(), name.size())) return s;
  }
}

size_t download_table::group_slot(std::string_view name, size_t hash) const {
  for (size_t s = hash & group_mask_;; s = (s + 1) & group_mask_) {
    const uint32_t group = by_group_[s];
    if (group == 0) return s;
    const std::string_view first = name_of(group_first_[group - 1] & slot_bits);
    if (first.size() == name.size() && equal_nocase(first, name)) return s;
  }
}

bool download_table::count_download(const started_count& started) {
  name_key key;
  if (!key_of(started.name, key)) return count_other(started, false, name_key{}, 0);
  const size_t s = key_slot(key, started.hash);
  if (by_name_[s].count == 0 || second_size_ == second_.size()) return count_other(started, true, key, s);
  count_again(s);
  return full();
}

bool download_table::count_other(const started_count& started, bool in_slot, name_key key, size_t s) {
  if (!in_slot) s = long_name_slot(started);
  // Done before either path below, as both write second_[second_size_] without checking its size.
  if (second_size_ == second_.size()) second_.resize(2 * second_.size());
  const std::string_view name = started.name;
  slot& row = by_name_[s];
  if (row.count != 0) {
    count_again(s);
    return full();
  }
  slot_rest& rest = by_name_rest_[s];
  if (in_slot) {
    std::memcpy(row.key, &key.head, 8);
    std::memcpy(row.key + 8, &key.tail, 4);
  } else {
    rest.start = static_cast<uint32_t>(long_names_.size());
    rest.size = static_cast<uint16_t>(name.size());
    long_names_.append(name);
  }
  const size_t hash = folded_name_hash(name);
  uint32_t& group = by_group_[group_slot(name, hash)];
  // Noted while `group` is still 0 for a new group, since the branch below sets it.
  second_[second_size_++] = {static_cast<uint32_t>(s), true, group == 0};
  if (group == 0) {
    group_filter_[filter_word(hash)] |= filter_bits(hash);
    group_first_.push_back(static_cast<uint32_t>(s));
    group = static_cast<uint32_t>(group_first_.size());
  } else {
    // A later row of a group follows its first, so that a second taken
    // back, last row first, finds each row it unlinks there.
    uint32_t& first = group_first_[group - 1];
    slot_rest& first_rest = by_name_rest_[first & slot_bits];
    rest.next_in_group = first_rest.next_in_group;
    // Slot + 1, as 0 ends the chain and slot 0 can hold a row.
    first_rest.next_in_group = static_cast<uint32_t>(s + 1);
    first |= more_rows;
  }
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
  for (size_t k = second_size_; k-- > 0;) {
    const second_entry& entry = second_[k];
    const size_t s = entry.name_slot;
    slot& row = by_name_[s];
    --row.count;
    if (!entry.new_row) continue;
    // Read before the row is cleared: the name finds the group's entry, and for a new group this
    // row is the one group_slot compares it with.
    const std::string_view name = name_of(s);
    uint32_t& group = by_group_[group_slot(name, folded_name_hash(name))];
    slot_rest& rest = by_name_rest_[s];
    if (entry.new_group) {
      group = 0;
      group_first_.pop_back();
    } else {
      uint32_t& first = group_first_[group - 1];
      slot_rest& first_rest = by_name_rest_[first & slot_bits];
      first_rest.next_in_group = rest.next_in_group;
      if (first_rest.next_in_group == 0) first &= slot_bits;
    }
    const name_key held = key_in(row);
    // The row's key tells where its name was kept. Long names are appended in order, so cutting at
    // this start drops this one alone.
    if ((held.head | held.tail) == 0) long_names_.resize(rest.start);
    row = slot{};
    rest = slot_rest{};
    --rows_;
  }
  duplicate_downloads_ = duplicates_before_second_;
  const auto taken = static_cast<count_t>(second_size_);
  second_size_ = 0;
  return taken;
}

bool download_table::lookup_nocase(std::string_view name, count_t* count) const {
  return lookup_nocase(started_lookup{name, folded_name_hash(name)}, count);
}

bool download_table::lookup_group(const started_lookup& started, count_t* count) const {
  const uint32_t group = by_group_[group_slot(started.name, started.hash)];
  // Reached when the filter's two bits were set by other names, or by a group since taken back.
  if (group == 0) return false;
  *count = group_sum(group_first_[group - 1]);
  return true;
}

}  // namespace tallier

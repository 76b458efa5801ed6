#include "collect/download_table.h"

#include <cstring>

#include "platform/letter_case.h"

namespace tallier {
namespace {

// Upper-cases the letters a-z among eight bytes at once: a byte is one when,
// with its top bit clear, adding 0x80 - 'a' carries into the top bit and
// adding 0x80 - 'z' - 1 does not, and its own top bit is clear.
uint64_t upper_word(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101ull;
  const uint64_t low7 = w & (0x7F * ones);
  const uint64_t from_a = low7 + (0x80 - 'a') * ones;
  const uint64_t past_z = low7 + (0x80 - 'z' - 1) * ones;
  const uint64_t lower = from_a & ~past_z & ~w & (0x80 * ones);
  return w ^ (lower >> 2);  // 0x80 >> 2 is the case bit 0x20
}

// A hash of the name taken eight bytes at a time (names are short), with
// the letters upper-cased when `fold` is set. A name whose length is no
// multiple of eight ends with a word that overlaps the one before it.
template <bool fold>
size_t name_hash(std::string_view s) {
  uint64_t h = s.size() * 0x9E3779B97F4A7C15ull;
  auto mix = [&h](uint64_t w) {
    if (fold) w = upper_word(w);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  };
  auto word_at = [&s](size_t i) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    return w;
  };
  if (s.size() >= 8) {
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) mix(word_at(i));
    if (i < s.size()) mix(word_at(s.size() - 8));
  } else {
    uint64_t w = 0;
    for (size_t k = 0; k < s.size(); ++k) w |= uint64_t{static_cast<unsigned char>(s[k])} << (8 * k);
    mix(w);
  }
  return static_cast<size_t>(h);
}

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
  rows_.reserve(max_downloads);
  group_of_.reserve(max_downloads);
  group_row_.reserve(max_downloads);
  group_sum_.reserve(max_downloads);
}

size_t download_table::name_slot(std::string_view name) const {
  for (size_t s = name_hash<false>(name) & mask_;; s = (s + 1) & mask_) {
    const uint32_t row = by_name_[s];
    if (row == 0 || rows_[row - 1].name == name) return s;
  }
}

size_t download_table::group_slot(std::string_view name) const {
  for (size_t s = name_hash<true>(name) & mask_;; s = (s + 1) & mask_) {
    const uint32_t group = by_group_[s];
    if (group == 0 || equal_nocase(rows_[group_row_[group - 1]].name, name)) return s;
  }
}

bool download_table::count_download(std::string_view path, std::string_view fname,
                                 std::string_view date) {
  const size_t slot = name_slot(fname);
  if (by_name_[slot] != 0) {
    const uint32_t row = by_name_[slot] - 1;
    download_row& d = rows_[row];
    saturating_increment(d.count);
    d.lastdl.assign(date);
    saturating_increment(duplicate_downloads_);
    saturating_increment(group_sum_[group_of_[row]]);
    return full();
  }
  const auto row = static_cast<uint32_t>(rows_.size());
  by_name_[slot] = row + 1;
  const size_t gslot = group_slot(fname);
  if (by_group_[gslot] == 0) {
    group_row_.push_back(row);
    group_sum_.push_back(0);
    by_group_[gslot] = static_cast<uint32_t>(group_sum_.size());
  }
  const uint32_t group = by_group_[gslot] - 1;
  group_of_.push_back(group);
  saturating_increment(group_sum_[group]);
  rows_.push_back(download_row{std::string(fname), std::string(path), std::string(date), 1});
  return full();
}

bool download_table::lookup_nocase(std::string_view name, count_t* count) const {
  const uint32_t group = by_group_[group_slot(name)];
  if (group == 0) return false;
  *count = group_sum_[group - 1];
  return true;
}

}  // namespace tallier

#include "collect/download_table.h"

#include "collect/letter_case.h"
#include "platform/dos_path.h"

namespace tallier {
namespace {

// FNV-1a over the bytes, or over the upper-cased bytes.
size_t exact_hash(std::string_view s) {
  uint64_t h = 14695981039346656037ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

size_t nocase_hash(std::string_view s) {
  uint64_t h = 14695981039346656037ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(upper_char(c));
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

size_t slot_count(uint16_t maxfiles) {
  size_t n = 16;
  while (n < 2 * size_t{maxfiles}) n *= 2;
  return n;
}

}  // namespace

download_table::download_table(uint16_t maxfiles)
    : maxfiles_(maxfiles),
      mask_(slot_count(maxfiles) - 1),
      by_name_(mask_ + 1),
      by_group_(mask_ + 1) {
  dlfiles_.reserve(maxfiles);
  group_of_.reserve(maxfiles);
  group_row_.reserve(maxfiles);
  group_sum_.reserve(maxfiles);
}

size_t download_table::name_slot(std::string_view name) const {
  for (size_t s = exact_hash(name) & mask_;; s = (s + 1) & mask_) {
    const uint32_t row = by_name_[s];
    if (row == 0 || dlfiles_[row - 1].dlfn == name) return s;
  }
}

size_t download_table::group_slot(std::string_view name) const {
  for (size_t s = nocase_hash(name) & mask_;; s = (s + 1) & mask_) {
    const uint32_t group = by_group_[s];
    if (group == 0 || equal_nocase(dlfiles_[group_row_[group - 1]].dlfn, name)) return s;
  }
}

bool download_table::update_list(std::string_view path, std::string_view fname,
                                 std::string_view date) {
  const size_t slot = name_slot(fname);
  if (by_name_[slot] != 0) {
    const uint32_t row = by_name_[slot] - 1;
    DLTYPE& d = dlfiles_[row];
    saturating_increment(d.count);
    d.lastdl.assign(date);
    saturating_increment(duplicate_dls_);
    saturating_increment(group_sum_[group_of_[row]]);
    return full();
  }
  const auto row = static_cast<uint32_t>(dlfiles_.size());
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
  dlfiles_.push_back(DLTYPE{std::string(fname), std::string(path), std::string(date), 1});
  return full();
}

bool download_table::lookup_nocase(std::string_view name, count_t* count) const {
  const uint32_t group = by_group_[group_slot(name)];
  if (group == 0) return false;
  *count = group_sum_[group - 1];
  return true;
}

}  // namespace tallier

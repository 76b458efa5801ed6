// The downloads counted in this run, one row per file name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/count.h"

namespace tallier {

class download_table {
 public:
  explicit download_table(uint16_t max_downloads);

  // Counts one entry under its exact name (base name and extension). True
  // when the table is now full (the caller then warns). The callers call it
  // only while it has room.
  bool count_download(std::string_view name);

  // Adds up the counts of every row whose name equals `name` ignoring the
  // case of letters; false when no row does.
  bool lookup_nocase(std::string_view name, count_t* count) const;

  // Calls visit(name, count) for each group of names equal ignoring case:
  // the name of its first row and the sum of the group's counts, what the
  // look-up gives every name of the group.
  template <typename visitor>
  void for_each_group(visitor visit) const {
    for (size_t g = 0; g < group_sum_.size(); ++g) visit(names_[group_row_[g]], group_sum_[g]);
  }

  bool full() const { return names_.size() >= capacity_; }
  uint32_t file_count() const { return static_cast<uint32_t>(names_.size()); }
  count_t duplicate_downloads() const { return duplicate_downloads_; }

 private:
  // The slot of the row named `name` exactly, or the free slot where it goes.
  size_t name_slot(std::string_view name) const;
  // The slot of the group of `name` (ignoring case), or the free slot where
  // it goes.
  size_t group_slot(std::string_view name) const;

  uint16_t capacity_;
  std::vector<std::string> names_;  // per row: its name
  count_t duplicate_downloads_ = 0;
  // Two open-addressing indexes with linear probing, allocated once with at
  // least twice as many slots as rows; a slot holds a number + 1, 0 when
  // free. Counting an entry costs one probe of a small array.
  size_t mask_;
  std::vector<uint32_t> by_name_;  // row of each exact name
  // The rows whose names are equal ignoring case form a group, which keeps
  // the sum of their counts for the listing look-up.
  std::vector<uint32_t> by_group_;   // group of each name ignoring case
  std::vector<uint32_t> group_of_;   // per row: its group
  std::vector<uint32_t> group_row_;  // per group: its first row, whose name it goes by
  std::vector<count_t> group_sum_;   // per group: the sum of its rows' counts
};

}  // namespace tallier

// The downloads counted in this run, one row per file name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/count.h"

namespace tallier {

struct download_row {
  std::string name;    // name key: base name and extension
  std::string dlpath;  // directory of the first counted entry
  std::string lastdl;  // timestamp text of the latest counted entry
  count_t count = 0;
};

class download_table {
 public:
  explicit download_table(uint16_t max_downloads);

  // Counts one entry under its exact name. True when the table is now full
  // (the caller then warns). The callers call it only while it has room.
  bool count_download(std::string_view path, std::string_view fname, std::string_view date);

  // Adds up the counts of every row whose name equals `name` ignoring the
  // case of letters; false when no row does.
  bool lookup_nocase(std::string_view name, count_t* count) const;

  bool full() const { return rows_.size() >= capacity_; }
  uint16_t max_downloads() const { return capacity_; }
  uint32_t file_count() const { return static_cast<uint32_t>(rows_.size()); }
  count_t duplicate_downloads() const { return duplicate_downloads_; }
  const std::vector<download_row>& rows() const { return rows_; }

 private:
  // The slot of the row named `name` exactly, or the free slot where it goes.
  size_t name_slot(std::string_view name) const;
  // The slot of the group of `name` (ignoring case), or the free slot where
  // it goes.
  size_t group_slot(std::string_view name) const;

  uint16_t capacity_;
  std::vector<download_row> rows_;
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

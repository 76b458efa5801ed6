// The table of the most downloaded files, filled while the listings are
// rewritten and sorted once for the report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/count.h"
#include "top/top_ignore.h"

namespace tallier {

struct top_entry {
  std::string name;    // file name as offered
  std::string area;  // area text at the time of the offer
  std::string description;   // description, at most 65 characters
  count_t count = 0;  // 0 marks an empty row
};

// The width of a stored description.
constexpr size_t top_description_width = 65;

class top_table {
 public:
  // `top_size` empty rows; throws std::bad_alloc when memory is short.
  explicit top_table(uint16_t top_size);

  // Offers one file. A name already held (letter case ignored) keeps its
  // first offer. Otherwise the file takes the row of the lowest count (the
  // first such row, so empty rows fill in order) when its count is higher,
  // unless its name is one of ignored_names().
  void offer(std::string_view name, std::string_view area,
             std::string_view description, count_t count);

  // Puts the rows in report order, highest count first, exactly as an
  // exchange sort over the whole table orders them.
  void sort_for_report();

  // The names never taken (TOPIGNOREFILE, TOPIGNORELIST).
  top_ignore_files& ignored_names() { return ignored_names_; }

  size_t size() const { return order_.size(); }
  // Row x in the present order: table order until sort_for_report runs.
  const top_entry& row(size_t x) const { return rows_[order_[x]]; }

 private:
  // The min-heap of row numbers by (count, row number): its root is the
  // row an offer competes with.
  bool heap_less(uint32_t a, uint32_t b) const;
  void sift_down_root();

  // The hash index of the names held, letters folded: slots hold a row
  // number + 1, or 0 when free (linear probing).
  size_t home_slot(std::string_view name) const;
  bool holds_name(std::string_view name) const;
  void index_row(uint32_t row);
  void unindex_row(uint32_t row);

  std::vector<top_entry> rows_;
  std::vector<uint32_t> order_;
  std::vector<uint32_t> heap_;
  std::vector<uint32_t> slots_;
  size_t slot_mask_ = 0;
  // Rows 0 to filled_ - 1 are filled: empty rows are taken in order and a
  // filled row is never emptied.
  uint32_t filled_ = 0;
  top_ignore_files ignored_names_;
};

}  // namespace tallier

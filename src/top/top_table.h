// The table of the most downloaded files, filled while the listings are
// rewritten and sorted once for the report.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/count.h"
#include "top/top_ignore.h"

namespace tallier {

// One row as the report reads it: views into the table, valid until the
// next offer.
struct top_row {
  std::string_view name;         // file name as offered
  std::string_view area;         // area text at the time of the offer
  std::string_view description;  // description, at most 65 characters
  count_t count = 0;             // 0 marks an empty row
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
             std::string_view description, count_t count) {
    // Most offers are turned away on the count alone, here in the caller:
    // a name already held is turned away either way.
    if (count > lowest_count_) take_offer(name, area, description, count);
  }

  // The count an offer must beat; it never falls.
  count_t lowest_count() const { return lowest_count_; }

  // Puts the rows in report order, highest count first, exactly as an
  // exchange sort over the whole table orders them.
  void sort_for_report();

  // The names never taken (TOPIGNOREFILE, TOPIGNORELIST).
  top_ignore_files& ignored_names() { return ignored_names_; }
  const top_ignore_files& ignored_names() const { return ignored_names_; }

  size_t size() const { return order_.size(); }
  // Row x in the present order: table order until sort_for_report runs.
  top_row row(size_t x) const;

 private:
  // An offer whose count beats the lowest one held.
  void take_offer(std::string_view name, std::string_view area,
                  std::string_view description, count_t count);

  // The min-heap of the rows by (count, row number), each entry the key
  // count << 32 | row number, so that a sift reads the heap alone: its root
  // is the row an offer competes with. Each node has four children.
  void sift_down_root();

  // The hash index of the names held, letters folded (linear probing). A
  // slot holds a row number + 1 in its low 16 bits and the high 16 bits of
  // the row's name hash above them, so that a probe reads a row only when
  // those bits agree; 0 marks a free slot. A name leaving the table leaves
  // its slot vacated rather than closing the gap, which would read the row
  // of every later slot of the run: a probe passes vacated slots, a name
  // coming in takes the first one on its way, and once vacated and used
  // slots are five eighths of all, the rows are indexed anew.
  struct name_probe {
    bool held;
    // Where the name would be indexed: the first vacated slot on its way,
    // or the free slot that ends it. A row leaving the table before the
    // name comes in leaves the slot as good a place as before.
    uint32_t free_slot;
  };
  name_probe probe_name(std::string_view name, uint32_t hash) const;
  void index_row(uint32_t row, uint32_t free_slot);
  void unindex_row(uint32_t row);
  void reindex();
  static constexpr uint32_t row_bits = 0xFFFF;
  static constexpr uint32_t vacated = ~row_bits;
  static constexpr uint32_t no_slot = ~uint32_t{0};
  static uint32_t tag_of(uint32_t hash) { return hash & ~row_bits; }

  // A row is small, so that the rows an offer reads or writes stay in the
  // cache while the listings stream through it: its texts live elsewhere.
  struct stored_row {
    count_t count = 0;
    uint32_t hash = 0;              // of the name, letters folded
    uint32_t area = 0;              // index into area_texts_
    uint8_t name_size = 0;          // long_name when the name is spilled
    uint8_t description_size = 0;
  };
  static_assert(sizeof(stored_row) == 16);
  // A name longer than its slot (the listings offer none) is kept whole in
  // spilled_names_, at the row's number.
  static constexpr uint8_t long_name = 0xFF;

  std::string_view name_of(uint32_t row) const;
  char* slot_of(uint32_t row) const { return texts_.get() + size_t{row} * slot_size; }
  uint32_t area_index(std::string_view area);

  // Each row's slot in texts_: the name, then the description.
  static constexpr size_t name_room = 12;
  static constexpr size_t slot_size = name_room + top_description_width;
  static_assert(name_room < long_name && top_description_width <= 0xFF);

  std::vector<stored_row> rows_;
  std::unique_ptr<char[]> texts_;
  std::vector<std::string> spilled_names_;
  // Every area text taken, once: an offer nearly always comes from the same
  // listing as the one before, so the last one is compared first.
  struct text_hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, uint32_t, text_hash, std::equal_to<>> area_numbers_;
  std::vector<std::string_view> area_texts_;  // views of area_numbers_'s keys
  uint32_t last_area_ = 0;
  std::vector<uint32_t> order_;
  std::vector<uint64_t> heap_;
  std::vector<uint32_t> slots_;
  uint32_t slot_mask_ = 0;
  uint32_t slots_used_ = 0;  // not free: holding a row or vacated
  // The count of the heap's root; no count is above it in a table of no rows.
  count_t lowest_count_ = 0;
  // Rows 0 to filled_ - 1 are filled: empty rows are taken in order and a
  // filled row is never emptied.
  uint32_t filled_ = 0;
  top_ignore_files ignored_names_;
};

}  // namespace tallier

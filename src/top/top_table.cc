#include "top/top_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "core/name_hash.h"
#include "platform/letter_case.h"

namespace tallier {
namespace {

// The room reserved in each row, so that an offer allocates nothing.
constexpr size_t name_room = 12;
constexpr size_t area_room = 40;

// Whether one of the eight counts at `p` is above `limit`, compared as two
// vectors of four (the compiler's vector extension).
bool any_above(const count_t* p, count_t limit) {
  using block = count_t __attribute__((vector_size(16)));
  block low, high;
  std::memcpy(&low, p, sizeof low);
  std::memcpy(&high, p + 4, sizeof high);
  const block above = (low > limit) | (high > limit);
  uint64_t marks[2];
  std::memcpy(marks, &above, sizeof marks);
  return (marks[0] | marks[1]) != 0;
}

}  // namespace

top_table::top_table(uint16_t top_size) : rows_(top_size), order_(top_size), heap_(top_size) {
  for (uint32_t r = 0; r < top_size; ++r) {
    rows_[r].name.reserve(name_room);
    rows_[r].area.reserve(area_room);
    rows_[r].description.reserve(top_description_width);
    order_[r] = r;
    // All counts are 0, so rows in number order already form the heap.
    heap_[r] = r;
  }
  // At most half the slots in use keeps the probes short.
  slots_.assign(std::bit_ceil(std::max<size_t>(16, size_t{2} * top_size)), 0);
  slot_mask_ = slots_.size() - 1;
}

bool top_table::heap_less(uint32_t a, uint32_t b) const {
  const count_t ca = rows_[a].count;
  const count_t cb = rows_[b].count;
  return ca != cb ? ca < cb : a < b;
}

void top_table::sift_down_root() {
  const size_t n = heap_.size();
  size_t i = 0;
  for (;;) {
    size_t least = i;
    const size_t left = 2 * i + 1;
    const size_t right = left + 1;
    if (left < n && heap_less(heap_[left], heap_[least])) least = left;
    if (right < n && heap_less(heap_[right], heap_[least])) least = right;
    if (least == i) return;
    std::swap(heap_[i], heap_[least]);
    i = least;
  }
}

size_t top_table::home_slot(std::string_view name) const { return folded_name_hash(name) & slot_mask_; }

bool top_table::holds_name(std::string_view name) const {
  for (size_t i = home_slot(name); slots_[i] != 0; i = (i + 1) & slot_mask_) {
    if (equal_nocase(rows_[slots_[i] - 1].name, name)) return true;
  }
  return false;
}

void top_table::index_row(uint32_t row) {
  size_t i = home_slot(rows_[row].name);
  while (slots_[i] != 0) i = (i + 1) & slot_mask_;
  slots_[i] = row + 1;
}

void top_table::unindex_row(uint32_t row) {
  size_t hole = home_slot(rows_[row].name);
  while (slots_[hole] != row + 1) hole = (hole + 1) & slot_mask_;
  // Close the hole: move back every later entry of the run whose home slot
  // does not lie cyclically between the hole and its own place.
  for (size_t j = (hole + 1) & slot_mask_; slots_[j] != 0; j = (j + 1) & slot_mask_) {
    const size_t home = home_slot(rows_[slots_[j] - 1].name);
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (!stays) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = 0;
}

void top_table::offer(std::string_view name, std::string_view area,
                      std::string_view description, count_t count) {
  if (heap_.empty()) return;
  const uint32_t candidate = heap_[0];
  top_entry& row = rows_[candidate];
  // A full table turns most offers away on the count alone, before the
  // name is looked up: a name already held is turned away either way.
  if (row.count >= count || holds_name(name)) return;
  // Asked only of an offer that would be taken: most offers are not.
  if (!ignored_names_.empty() && ignored_names_.ignores(name)) return;
  if (row.count == 0) {
    ++filled_;
  } else {
    unindex_row(candidate);
  }
  row.name.assign(name);
  row.area.assign(area);
  row.description.assign(description.substr(0, top_description_width));
  row.count = count;
  index_row(candidate);
  sift_down_root();
}

void top_table::sort_for_report() {
  // The exchange sort: for each place i, every later place j whose count is
  // strictly higher swaps with it. One pass rotates the chain of rising
  // counts after i, and where equal counts land depends on every earlier
  // rotation (ascending counts move the whole rest of the table on every
  // pass), so the passes are repeated as they are, on counts and row numbers
  // only. Empty rows form the tail and never move (a count of 0 is never
  // higher), so only the filled places take part.
  // The inner walk looks for a count above the one held, eight counts at
  // a time: most places hold none, and only a block with one is walked.
  const size_t n = filled_;
  std::vector<count_t> counts(n);
  for (size_t x = 0; x < n; ++x) counts[x] = rows_[order_[x]].count;
  for (size_t i = 0; i + 1 < n; ++i) {
    count_t held_count = counts[i];
    uint32_t held_row = order_[i];
    auto walk = [&](size_t from, size_t to) {
      for (size_t j = from; j < to; ++j) {
        if (counts[j] > held_count) {
          std::swap(held_count, counts[j]);
          std::swap(held_row, order_[j]);
        }
      }
    };
    size_t j = i + 1;
    for (; j + 8 <= n; j += 8) {
      if (any_above(counts.data() + j, held_count)) walk(j, j + 8);
    }
    walk(j, n);
    counts[i] = held_count;
    order_[i] = held_row;
  }
}

}  // namespace tallier

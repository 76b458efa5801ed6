#include "top/top_table.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "core/name_hash.h"
#include "platform/letter_case.h"

namespace tallier {
namespace {

uint64_t count_key(count_t count, uint32_t row) { return uint64_t{count} << 32 | row; }
uint32_t row_of(uint64_t key) { return static_cast<uint32_t>(key); }
count_t count_of(uint64_t key) { return static_cast<count_t>(key >> 32); }

// Counts of marked places below a place (a Fenwick tree).
class place_counter {
 public:
  explicit place_counter(size_t n) : tree_(n + 1, 0) {}
  void mark(size_t place) {
    for (size_t i = place + 1; i < tree_.size(); i += i & (~i + 1)) ++tree_[i];
  }
  uint32_t marked_below(size_t place) const {
    uint32_t sum = 0;
    for (size_t i = place; i > 0; i &= i - 1) sum += tree_[i];
    return sum;
  }

 private:
  std::vector<uint32_t> tree_;
};

// Where the exchange sort puts the places of one count. `at[k]` is where
// member k stands among the places of this count or higher (members in
// place order), and `higher` is how many of those places hold a higher
// count; the members' final order goes to `out`.
//
// Among these places only, the passes of the exchange sort move the members
// as follows (places of lower counts never change their order): a pass that
// finds a member at its own place carries it past every member after it to
// the first place of a higher count, and no other pass moves a member. The
// first such pass comes at the first member; from there on, the members in
// front form one run that the pass at its head rotates (head to tail) and
// that moves one place on, taking in every member it reaches, until the
// `higher` passes are done.
//
// The run is kept in a ring with a place for every member, so that a
// rotation moves only the members it carries round (or none, once every
// member is in the run).
void order_of_equal_counts(const uint32_t* members, const uint32_t* at, size_t m, size_t higher,
                           std::vector<uint32_t>& ring, uint32_t* out) {
  if (ring.size() < m) ring.resize(m);
  uint32_t* const place = ring.data();
  const auto wrap = [m](size_t i) { return i >= m ? i - m : i; };
  size_t start = 0;  // of the run in the ring
  size_t size = 0;
  size_t next = 0;
  size_t head = at[0];
  for (;;) {
    while (next < m && at[next] == head + size) place[wrap(start + size++)] = members[next++];
    if (head >= higher) break;
    // The passes until the run reaches the next member, or the last pass.
    size_t passes = higher - head;
    if (next < m) passes = std::min(passes, at[next] - size - head);
    const size_t turn = passes % size;
    if (size == m) {
      start = wrap(start + turn);
    } else if (turn <= size / 2) {
      // The first `turn` members go round to the tail, in order.
      for (size_t k = 0; k < turn; ++k) {
        place[wrap(start + size)] = place[start];
        start = wrap(start + 1);
      }
    } else {
      // The same as the last size - turn members coming round to the front.
      for (size_t k = turn; k < size; ++k) {
        start = start == 0 ? m - 1 : start - 1;
        place[start] = place[wrap(start + size)];
      }
    }
    head += passes;
  }
  for (size_t k = 0; k < size; ++k) out[k] = place[wrap(start + k)];
}

}  // namespace

top_table::top_table(uint16_t top_size)
    : rows_(top_size),
      // Left unwritten: a slot is read only once an offer has filled it.
      texts_(std::make_unique_for_overwrite<char[]>(size_t{top_size} * slot_size)),
      // Area 0, the empty text, is the area of the empty rows.
      area_texts_(1),
      order_(top_size),
      // The padding after the last key: above every key of a row.
      heap_(size_t{top_size} + 3, ~uint64_t{0}) {
  for (uint32_t r = 0; r < top_size; ++r) {
    order_[r] = r;
    // All counts are 0, so rows in number order already form the heap.
    heap_[r] = count_key(0, r);
  }
  // At most half the slots in use keeps the probes short.
  slots_.assign(std::bit_ceil(std::max<size_t>(16, size_t{2} * top_size)), 0);
  slot_mask_ = static_cast<uint32_t>(slots_.size() - 1);
  lowest_count_ = top_size == 0 ? max_count : 0;
}

void top_table::sift_down_root() {
  // The root's key moves down into the hole left by the smallest of each
  // node's four children. A node's children are one block of four (the
  // heap's tail is padded with keys no key is below), so the smallest is
  // picked without a branch and a sift reads about half the levels a heap
  // of two children would.
  const size_t n = rows_.size();
  uint64_t* const heap = heap_.data();
  const uint64_t moving = heap[0];
  size_t hole = 0;
  for (;;) {
    const size_t first = 4 * hole + 1;
    if (first >= n) break;
    const uint64_t* c = heap + first;
    const size_t low = c[1] < c[0] ? 1 : 0;
    const size_t high = c[3] < c[2] ? 3 : 2;
    const size_t child = first + (c[high] < c[low] ? high : low);
    if (moving < heap[child]) break;
    heap[hole] = heap[child];
    hole = child;
  }
  heap[hole] = moving;
}

std::string_view top_table::name_of(uint32_t row) const {
  const stored_row& r = rows_[row];
  if (r.name_size == long_name) return spilled_names_[row];
  return {slot_of(row), r.name_size};
}

top_row top_table::row(size_t x) const {
  const uint32_t number = order_[x];
  const stored_row& r = rows_[number];
  return {name_of(number), area_texts_[r.area],
          {slot_of(number) + name_room, r.description_size}, r.count};
}

uint32_t top_table::area_index(std::string_view area) {
  if (area_texts_[last_area_] == area) return last_area_;
  auto it = area_numbers_.find(area);
  if (it == area_numbers_.end()) {
    it = area_numbers_.emplace(std::string(area), static_cast<uint32_t>(area_texts_.size())).first;
    area_texts_.push_back(it->first);
  }
  last_area_ = it->second;
  return last_area_;
}

top_table::name_probe top_table::probe_name(std::string_view name, uint32_t hash) const {
  const uint32_t tag = tag_of(hash);
  uint32_t free_slot = no_slot;
  uint32_t i = hash & slot_mask_;
  for (; slots_[i] != 0; i = (i + 1) & slot_mask_) {
    const uint32_t slot = slots_[i];
    if (slot == vacated) {
      if (free_slot == no_slot) free_slot = i;
    } else if ((slot & ~row_bits) == tag) {
      const uint32_t row = (slot & row_bits) - 1;
      if (rows_[row].hash == hash && equal_nocase(name_of(row), name)) return {true, i};
    }
  }
  return {false, free_slot == no_slot ? i : free_slot};
}

void top_table::index_row(uint32_t row, uint32_t free_slot) {
  if (slots_[free_slot] == 0) ++slots_used_;
  slots_[free_slot] = tag_of(rows_[row].hash) | (row + 1);
  if (slots_used_ > slots_.size() / 8 * 5) reindex();
}

void top_table::unindex_row(uint32_t row) {
  uint32_t i = rows_[row].hash & slot_mask_;
  while ((slots_[i] & row_bits) != row + 1) i = (i + 1) & slot_mask_;
  slots_[i] = vacated;
}

void top_table::reindex() {
  // Every filled row is indexed anew, leaving no slot vacated.
  std::fill(slots_.begin(), slots_.end(), 0);
  for (uint32_t row = 0; row < filled_; ++row) {
    uint32_t i = rows_[row].hash & slot_mask_;
    while (slots_[i] != 0) i = (i + 1) & slot_mask_;
    slots_[i] = tag_of(rows_[row].hash) | (row + 1);
  }
  slots_used_ = filled_;
}

void top_table::take_offer(std::string_view name, std::string_view area,
                           std::string_view description, count_t count) {
  const uint32_t hash = static_cast<uint32_t>(folded_name_hash(name));
  const name_probe probe = probe_name(name, hash);
  if (probe.held) return;
  // Asked only of an offer that would be taken: most offers are not.
  if (!ignored_names_.empty() && ignored_names_.ignores(name)) return;
  const uint32_t candidate = row_of(heap_[0]);
  stored_row& row = rows_[candidate];
  if (row.count == 0) {
    ++filled_;
  } else {
    unindex_row(candidate);
  }
  char* slot = slot_of(candidate);
  if (name.size() <= name_room) {
    std::copy(name.begin(), name.end(), slot);
    row.name_size = static_cast<uint8_t>(name.size());
  } else {
    if (spilled_names_.empty()) spilled_names_.resize(rows_.size());
    spilled_names_[candidate].assign(name);
    row.name_size = long_name;
  }
  const std::string_view shown = description.substr(0, top_description_width);
  std::copy(shown.begin(), shown.end(), slot + name_room);
  row.description_size = static_cast<uint8_t>(shown.size());
  row.area = area_index(area);
  row.count = count;
  row.hash = hash;
  index_row(candidate, probe.free_slot);
  heap_[0] = count_key(count, candidate);
  sift_down_root();
  lowest_count_ = count_of(heap_[0]);
}

void top_table::sort_for_report() {
  // The order of the exchange sort (for each place i, every later place j
  // whose count is strictly higher swaps with it), found group by group of
  // equal counts, highest first: a group's order depends only on where its
  // members stand among the places of its count or higher. Empty rows form
  // the tail and never move (a count of 0 is never higher), so only the
  // filled places take part.
  const size_t n = filled_;
  std::vector<count_t> counts(n);
  for (size_t x = 0; x < n; ++x) counts[x] = rows_[order_[x]].count;
  // The places by count, highest first, and by place among equal counts:
  // sorted as keys that hold both, so that a comparison reads no table.
  std::vector<uint64_t> keys(n);
  for (uint32_t x = 0; x < n; ++x) keys[x] = count_key(max_count - counts[x], x);
  std::sort(keys.begin(), keys.end());
  std::vector<uint32_t> by_count(n);
  for (size_t k = 0; k < n; ++k) by_count[k] = static_cast<uint32_t>(keys[k]);  // the place
  std::vector<uint32_t> sorted(n);
  std::vector<uint32_t> at(n);
  std::vector<uint32_t> ring;
  place_counter higher_places(n);
  for (size_t first = 0; first < n;) {
    size_t end = first + 1;
    while (end < n && counts[by_count[end]] == counts[by_count[first]]) ++end;
    for (size_t k = first; k < end; ++k) {
      at[k] = higher_places.marked_below(by_count[k]) + static_cast<uint32_t>(k - first);
    }
    order_of_equal_counts(&by_count[first], &at[first], end - first, first, ring, &sorted[first]);
    for (size_t k = first; k < end; ++k) higher_places.mark(by_count[k]);
    first = end;
  }
  std::vector<uint32_t> rows(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(n));
  for (size_t x = 0; x < n; ++x) order_[x] = rows[sorted[x]];
}

}  // namespace tallier

// The downloads counted in this run, one row per file name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/count.h"
#include "core/name_hash.h"

namespace tallier {

class download_table {
 public:
  explicit download_table(uint16_t max_downloads);

  // Counts one entry under its exact name (base name and extension). True
  // when the table is now full (the caller then warns). The callers call it
  // only while it has room, with names cut from a log line (shorter than
  // 65,536 bytes).
  bool count_download(std::string_view name) { return count_download(start_count(name)); }
  // The same in two steps, so that the entry's other work goes on while the
  // slot of its row is fetched: start_count hashes the name and asks for
  // that memory, count_download counts. The slot after it is asked for too,
  // as a third of the counts probe on: for three counts in four it lies in
  // the same cache line (four slots to a line), and asking costs nothing.
  struct started_count {
    std::string_view name;
    size_t hash;
  };
  started_count start_count(std::string_view name) const {
    const size_t hash = exact_name_hash(name);
    __builtin_prefetch(&by_name_[hash & mask_]);
    __builtin_prefetch(&by_name_[(hash + 1) & mask_]);
    return {name, hash};
  }
  bool count_download(const started_count& started);

  // The entries of one second of a log: start_second begins one, and
  // take_back_second takes every entry counted since out of the table again
  // (the rows it added, the counts it raised), and gives their number. A
  // second the table filled in and could not hold whole is taken back, so
  // that a later run counts it whole.
  void start_second() {
    second_size_ = 0;
    duplicates_before_second_ = duplicate_downloads_;
  }
  count_t take_back_second();

  // Adds up the counts of every row whose name equals `name` ignoring the
  // case of letters; false when no row does.
  bool lookup_nocase(std::string_view name, count_t* count) const;
  // The same in two steps, so that other work goes on while the part of
  // the table the look-up needs is fetched: start_lookup hashes the name,
  // which is followed by at least 8 bytes that can be read (as a line of a
  // listing is in the reader's buffer), and asks for that memory;
  // lookup_nocase finishes.
  struct started_lookup {
    std::string_view name;
    size_t hash;
  };
  [[gnu::always_inline]] started_lookup start_lookup(std::string_view name) const {
    const size_t hash = folded_name_hash_padded(name);
    __builtin_prefetch(&group_filter_[filter_word(hash)]);
    return {name, hash};
  }
  bool lookup_nocase(const started_lookup& started, count_t* count) const {
    // Most names are not in the table: the filter says so.
    const uint64_t bits = filter_bits(started.hash);
    if ((group_filter_[filter_word(started.hash)] & bits) != bits) return false;
    return lookup_group(started, count);
  }

  // Calls visit(name, count) for each group of names equal ignoring case:
  // the name of its first row and the sum of the group's counts, what the
  // look-up gives every name of the group.
  template <typename visitor>
  void for_each_group(visitor visit) const {
    for (const uint32_t first : group_first_) visit(name_of(first & slot_bits), group_sum(first));
  }

  // Once filled the table stays full for the run, even when a second is
  // taken back out of it: what follows the filling entry is left to the
  // next run.
  bool full() const { return filled_; }
  uint32_t file_count() const { return rows_; }
  count_t duplicate_downloads() const { return duplicate_downloads_; }

 private:
  // A slot of the exact-name index holds the part of a row that counting
  // an entry of it reads: a name of 1 to key_size bytes whose last byte is
  // not NUL, zero-padded (so its length is where its last nonzero byte is),
  // and the row's own count; four slots to a cache line. Any other name
  // (the empty one, a longer one, one that ends in NUL) lies among
  // long_names_, its slot's key all zero beside a count of at least 1; a
  // free slot is all zero.
  static constexpr size_t key_size = 12;
  struct alignas(16) slot {
    char key[key_size] = {};
    count_t count = 0;
  };
  // What else a row needs, by the same slot number, apart so that counting
  // never loads it: where a name of long_names_ lies, and the next row of
  // its group after the first (its slot + 1, 0 at the group's end).
  struct slot_rest {
    uint32_t start = 0;
    uint32_t next_in_group = 0;
    uint16_t size = 0;
  };
  // A group's first row by its slot, with the bit above the slot's set
  // when the group has more rows than that one.
  static constexpr uint32_t more_rows = uint32_t{1} << 31;
  static constexpr uint32_t slot_bits = more_rows - 1;

  // A name held in its slot as words: its key's bytes 0-7 and 8-11.
  struct name_key {
    uint64_t head;
    uint32_t tail;
  };
  // Whether `name` is held in its slot, and if so its key, made from the
  // name's own bytes only (a log's names lie in its line buffer, with no
  // promise of a byte after them).
  static bool key_of(std::string_view name, name_key& key);
  static name_key key_in(const slot& s);
  std::string_view name_of(size_t s) const;
  // The slot of the row of a name held in its slot, or of one held among
  // long_names_, or the free slot where it goes.
  size_t key_slot(name_key key, size_t hash) const;
  size_t long_name_slot(const started_count& started) const;
  // The slot of the group of `name` (ignoring case), or the free slot where
  // it goes; `hash` is the name's folded hash.
  size_t group_slot(std::string_view name, size_t hash) const;
  // count_download of a row already there while the second's list has
  // room: the common case, inline in count_download.
  [[gnu::always_inline]] void count_again(size_t s) {
    saturating_increment(duplicate_downloads_);
    saturating_increment(by_name_[s].count);
    second_[second_size_++] = {static_cast<uint32_t>(s), false, false};
  }
  // count_download otherwise: a long name, a new row, or the second's list
  // grown first; `s` is the slot found for a name `in_slot` (held in its
  // slot, as `key`). Out of line and reached by a tail call, so that the
  // common case needs no frame of its own.
  [[gnu::noinline]] bool count_other(const started_count& started, bool in_slot, name_key key, size_t s);
  // lookup_nocase past the filter.
  bool lookup_group(const started_lookup& started, count_t* count) const;
  // The sum of the counts of a group's rows, given its entry of group_first_.
  count_t group_sum(uint32_t first) const {
    size_t s = first & slot_bits;
    count_t sum = by_name_[s].count;
    if ((first & more_rows) == 0) return sum;
    while (const uint32_t next = by_name_rest_[s].next_in_group) {
      s = next - 1;
      sum = saturating_add(sum, by_name_[s].count);
    }
    return sum;
  }
  // The word of the group filter for a folded hash, and its two bits there
  // (two bits in one word: one fetch, and a tenth of the false matches of
  // one bit).
  size_t filter_word(size_t hash) const { return (hash >> 32) & filter_words_mask_; }
  static uint64_t filter_bits(size_t hash) {
    return uint64_t{1} << ((hash >> 20) & 63) | uint64_t{1} << ((hash >> 26) & 63);
  }

  uint16_t capacity_;
  uint32_t rows_ = 0;
  bool filled_ = false;
  std::string long_names_;  // the names not held in their slot, one after another
  count_t duplicate_downloads_ = 0;
  // Two open-addressing indexes with linear probing, allocated once: the
  // rows by exact name with at least half as many slots again as rows, the
  // groups with at least twice as many.
  size_t mask_;
  std::vector<slot> by_name_;  // each row by its exact name
  std::vector<slot_rest> by_name_rest_;
  // The rows whose names are equal ignoring case form a group: the listing
  // look-up gives the sum of their counts. Most groups are one row, whose
  // count is that sum; a group's other rows follow its first in a chain,
  // added up when the group is looked up, so that counting an entry of any
  // row raises its own count only.
  size_t group_mask_;
  std::vector<uint32_t> by_group_;     // each group + 1 by the name of its first row
  std::vector<uint32_t> group_first_;  // per group: its first row (slot and more_rows)
  // Bits by folded hash (other bits of it than the index's) set for every
  // group: a listing looks up every entry and most have no downloads, so a
  // look-up most often ends on this small array, which stays in the cache,
  // instead of on a probe of the index, which the listings' text pushes
  // out of it.
  size_t filter_words_mask_;
  std::vector<uint64_t> group_filter_;
  // The entries counted in the current second, in order: the slot of each
  // one's row and whether it added the row, and its group: the first
  // second_size_ of second_, which is sized ahead and grown out of line, so
  // that the common count makes no call. Reused from second to second, so
  // counting allocates nothing once it has grown.
  struct second_entry {
    uint32_t name_slot;
    bool new_row;
    bool new_group;
  };
  std::vector<second_entry> second_;
  size_t second_size_ = 0;
  count_t duplicates_before_second_ = 0;
};

}  // namespace tallier

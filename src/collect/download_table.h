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
  // that memory, count_download counts.
  struct started_count {
    std::string_view name;
    size_t hash;
  };
  started_count start_count(std::string_view name) const {
    const size_t hash = exact_name_hash(name);
    __builtin_prefetch(&by_name_[hash & mask_]);
    return {name, hash};
  }
  bool count_download(const started_count& started);

  // The entries of one second of a log: start_second begins one, and
  // take_back_second takes every entry counted since out of the table again
  // (the rows it added, the counts it raised), and gives their number. A
  // second the table filled in and could not hold whole is taken back, so
  // that a later run counts it whole.
  void start_second() {
    second_.clear();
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
    for (size_t g = 0; g < group_first_.size(); ++g) {
      const slot& first = by_name_[group_first_[g]];
      visit(name_of(first), group_sum(g));
    }
  }

  // Once filled the table stays full for the run, even when a second is
  // taken back out of it: what follows the filling entry is left to the
  // next run.
  bool full() const { return filled_; }
  uint32_t file_count() const { return rows_; }
  count_t duplicate_downloads() const { return duplicate_downloads_; }

 private:
  // A slot of the exact-name index is a row: its name, and its count and
  // group, in one half of a cache line, so that counting an entry of a row
  // reads one line. A name of at most inline_size bytes lies in the slot
  // itself (the rest zero), a longer one among long_names_.
  static constexpr size_t inline_size = 16;
  struct alignas(32) slot {
    char text[inline_size] = {};
    uint32_t start = 0;   // where a longer name lies in long_names_
    uint16_t size = 0;
    uint16_t group = 0;   // the row's group + 1, 0 when the slot is free
    count_t count = 0;    // the row's own count
    bool first_of_group = false;
  };
  std::string_view name_of(const slot& s) const {
    return s.size <= inline_size ? std::string_view(s.text, s.size)
                                 : std::string_view(long_names_.data() + s.start, s.size);
  }
  // Whether the row of slot `s` is named `name` exactly.
  bool holds(const slot& s, std::string_view name) const;
  // The slot of the row named `name` exactly, or the free slot where it goes.
  size_t name_slot(const started_count& started) const;
  // The slot of the group of `name` (ignoring case), or the free slot where
  // it goes; `hash` is the name's folded hash.
  size_t group_slot(std::string_view name, size_t hash) const;
  // lookup_nocase past the filter.
  bool lookup_group(const started_lookup& started, count_t* count) const;
  // The sum of the counts of group g's rows: its first row's own count and
  // what the group's other rows add.
  count_t group_sum(size_t g) const {
    return saturating_add(by_name_[group_first_[g]].count, group_more_[g]);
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
  std::string long_names_;  // the names longer than inline_size, one after another
  count_t duplicate_downloads_ = 0;
  // Two open-addressing indexes with linear probing, allocated once: the
  // rows by exact name with at least half as many slots again as rows, the
  // groups with at least twice as many.
  size_t mask_;
  std::vector<slot> by_name_;  // each row by its exact name
  // The rows whose names are equal ignoring case form a group: the listing
  // look-up gives the sum of their counts. Most groups are one row, whose
  // count is that sum; the counts of a group's other rows are added apart.
  size_t group_mask_;
  std::vector<uint32_t> by_group_;     // each group + 1 by the name of its first row
  std::vector<uint32_t> group_first_;  // per group: the slot of its first row
  std::vector<count_t> group_more_;    // per group: the sum of its other rows' counts
  // Bits by folded hash (other bits of it than the index's) set for every
  // group: a listing looks up every entry and most have no downloads, so a
  // look-up most often ends on this small array, which stays in the cache,
  // instead of on a probe of the index, which the listings' text pushes
  // out of it.
  size_t filter_words_mask_;
  std::vector<uint64_t> group_filter_;
  // The entries counted in the current second, in order: the slot of each
  // one's row and whether it added the row, and its group. Reused from
  // second to second, so counting allocates nothing once it has grown.
  struct second_entry {
    uint32_t name_slot;
    bool new_row;
    bool new_group;
  };
  std::vector<second_entry> second_;
  count_t duplicates_before_second_ = 0;
};

}  // namespace tallier

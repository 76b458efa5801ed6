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
  bool count_download(std::string_view name);

  // The entries of one second of a log: start_second begins one, and
  // take_back_second takes every entry counted since out of the table again
  // (the rows it added, the counts it raised), and gives their number. A
  // second the table filled in and could not hold whole is taken back, so
  // that a later run counts it whole.
  void start_second();
  count_t take_back_second();

  // Adds up the counts of every row whose name equals `name` ignoring the
  // case of letters; false when no row does.
  bool lookup_nocase(std::string_view name, count_t* count) const;
  // The same in two steps, so that other work goes on while the part of
  // the table the look-up needs is fetched: start_lookup hashes the name
  // and asks for that memory, lookup_nocase finishes.
  struct started_lookup {
    std::string_view name;
    size_t hash;
  };
  started_lookup start_lookup(std::string_view name) const {
    const size_t hash = folded_name_hash(name);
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
    for (size_t g = 0; g < group_sum_.size(); ++g) visit(name_of(group_name_[g]), group_sum_[g]);
  }

  // Once filled the table stays full for the run, even when a second is
  // taken back out of it: what follows the filling entry is left to the
  // next run.
  bool full() const { return filled_; }
  uint32_t file_count() const { return rows_; }
  count_t duplicate_downloads() const { return duplicate_downloads_; }

 private:
  // A slot of an index: where its name lies among the names, its length,
  // and its group + 1 (0 when the slot is free). A probe reads 8 bytes and
  // compares the name only when the lengths agree.
  struct slot {
    uint32_t start = 0;
    uint16_t size = 0;
    uint16_t group = 0;
  };
  std::string_view name_of(const slot& s) const { return {names_.data() + s.start, s.size}; }
  // The slot of the row named `name` exactly, or the free slot where it goes.
  size_t name_slot(std::string_view name) const;
  // The slot of the group of `name` (ignoring case), or the free slot where
  // it goes; `hash` is the name's folded hash.
  size_t group_slot(std::string_view name, size_t hash) const;
  // lookup_nocase past the filter.
  bool lookup_group(const started_lookup& started, count_t* count) const;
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
  std::string names_;  // the names of the rows, one after another
  count_t duplicate_downloads_ = 0;
  // Two open-addressing indexes with linear probing, allocated once with at
  // least twice as many slots as rows: counting an entry costs one probe of
  // a small array and one compare of its name.
  size_t mask_;
  std::vector<slot> by_name_;  // each row by its exact name
  // The rows whose names are equal ignoring case form a group, which keeps
  // the sum of their counts for the listing look-up.
  std::vector<uint32_t> by_group_;  // each group + 1 by the name of its first row
  std::vector<slot> group_name_;    // per group: the name of its first row
  std::vector<count_t> group_sum_;  // per group: the sum of its rows' counts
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

// The owed ledger: counts a run could not write into a listing (it could
// not be read, written or exchanged), kept for the next run that rewrites
// that listing. A listing is known by its host path, which every spelling of
// its DOS name (case, slashes, "..") comes to.
//
// The text, one line each:
//   listing <host path>
//   <file name> <count>
// The counts of one name under one listing add up, also over several
// sections for the same listing. Blanks and tabs at the ends of a line and
// between a name and its count are read past (a ledger edited by hand). A
// section with a line that cannot be read is kept as it stands, never paid
// and never dropped: what it owes cannot be told.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/count.h"

namespace tallier {

// The line that opens a listing's section, before its host path.
inline constexpr std::string_view ledger_listing_tag = "listing ";

// The counts owed to one listing, by file name upper-cased.
using owed_counts = std::unordered_map<std::string, count_t>;

class owed_ledger {
 public:
  owed_ledger() = default;
  // Reads a ledger text.
  explicit owed_ledger(std::string_view text);

  // The counts owed to `listing`, or nullptr.
  const owed_counts* owed_to(const std::string& listing) const;
  bool empty() const { return listings_.empty() && kept_.empty(); }
  // The lines that could not be read, each with the section kept for it.
  const std::vector<std::string>& unreadable() const { return unreadable_; }
  // Calls `visit` with each listing something is owed to, in order.
  template <typename visitor>
  void for_each_listing(visitor visit) const {
    for (const auto& entry : listings_) visit(entry.first);
  }

  // The text of the ledger without the listings for which `settled` is
  // true.
  template <typename predicate>
  std::string text_without(predicate settled) const {
    std::string text = kept_;
    for (const auto& [listing, counts] : listings_) {
      if (!settled(listing)) append_section(text, listing, counts);
    }
    return text;
  }

  // Appends the section of `listing` with `counts` (nothing when empty).
  static void append_section(std::string& text, const std::string& listing, const owed_counts& counts);

 private:
  std::map<std::string, owed_counts> listings_;
  std::string kept_;  // the sections that cannot be read, as they stand
  std::vector<std::string> unreadable_;
};

// Adds `count` to the count of `name` (case ignored) in `counts`.
void add_owed(owed_counts& counts, std::string_view name, count_t count);

}  // namespace tallier

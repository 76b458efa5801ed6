/*
 * Reads a ledger text into counts per listing and writes such counts back as text. The constructor
 * gathers one section at a time and settles it when the next one opens or the text ends: a
 * readable section is merged into the counts, any other is kept byte for byte. Reading and merging
 * both add through one function, which folds the case of names and saturates.
 */
#include "core/owed_ledger.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/letter_case.h"

namespace tallier {
namespace {

constexpr std::string_view blanks = " \t";

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

owed_ledger::owed_ledger(std::string_view text) {
  // One section at a time: its counts are taken only when every line of it
  // could be read.
  struct section {
    std::string_view listing;
    // Null while no section is open; otherwise the section's first byte in `text`, from which it
    // can be kept raw.
    const char* begin = nullptr;
    owed_counts counts;
    bool unreadable = false;
  } current;
  const auto close = [&](const char* end) {
    if (current.begin == nullptr) return;
    if (current.unreadable) {
      kept_.append(current.begin, end);
      // A last section without a newline gets one, since other sections are appended after the
      // kept text.
      if (!kept_.empty() && kept_.back() != '\n') kept_ += '\n';
    } else if (!current.counts.empty()) {
      owed_counts& counts = listings_[std::string(current.listing)];
      for (const auto& [name, count] : current.counts) add_owed(counts, name, count);
    }
    current = section{};
  };
  const char* const stop = text.data() + text.size();
  while (!text.empty()) {
    const char* const start = text.data();
    const size_t nl = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, nl));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.empty()) continue;
    if (line.substr(0, ledger_listing_tag.size()) == ledger_listing_tag) {
      close(start);
      current.listing = trimmed(line.substr(ledger_listing_tag.size()));
      current.begin = start;
      continue;
    }
    if (current.begin == nullptr) current.begin = start;  // owed to no listing
    // A name may hold blanks, so the count is what follows the last one: `MY FILE 12` gives `MY
    // FILE` and 12. A line without a blank, a negative count or 4294967296 makes the whole section
    // unreadable.
    const size_t blank = line.find_last_of(blanks);
    count_t count = 0;
    const std::string_view number = blank == std::string_view::npos ? line : line.substr(blank + 1);
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), count);
    if (current.listing.empty() || blank == std::string_view::npos || ec != std::errc() ||
        end != number.data() + number.size()) {
      current.unreadable = true;
      unreadable_.emplace_back(line);
      continue;
    }
    // A zero is readable but adds no entry, so a section of zeros leaves no listing behind.
    if (count > 0) add_owed(current.counts, trimmed(line.substr(0, blank)), count);
  }
  close(stop);
}

const owed_counts* owed_ledger::owed_to(const std::string& listing) const {
  auto it = listings_.find(listing);
  return it == listings_.end() ? nullptr : &it->second;
}

void owed_ledger::append_section(std::string& text, const std::string& listing,
                                 const owed_counts& counts) {
  if (counts.empty()) return;
  text.append(ledger_listing_tag);
  text += listing;
  text += '\n';
  // In name order, so that the same counts always give the same text.
  std::vector<const owed_counts::value_type*> rows;
  rows.reserve(counts.size());
  for (const auto& row : counts) rows.push_back(&row);
  std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->first < b->first; });
  for (const auto* row : rows) {
    text += row->first;
    text += ' ';
    text += std::to_string(row->second);
    text += '\n';
  }
}

void add_owed(owed_counts& counts, std::string_view name, count_t count) {
  std::string key(name);
  upper(key);
  count_t& owed = counts[key];
  // A new name starts at 0; 4294967290 plus 10 stops at 4294967295.
  owed = saturating_add(owed, count);
}

}  // namespace tallier

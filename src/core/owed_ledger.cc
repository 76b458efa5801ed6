#include "core/owed_ledger.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/letter_case.h"

namespace tallier {
namespace {

constexpr std::string_view listing_tag = "listing ";

}  // namespace

owed_ledger::owed_ledger(std::string_view text) {
  owed_counts* current = nullptr;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.substr(0, listing_tag.size()) == listing_tag) {
      current = &listings_[std::string(line.substr(listing_tag.size()))];
      continue;
    }
    const size_t blank = line.rfind(' ');
    if (current == nullptr || blank == std::string_view::npos || blank == 0) continue;
    count_t count = 0;
    const std::string_view number = line.substr(blank + 1);
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), count);
    if (ec == std::errc() && end == number.data() + number.size() && count > 0) {
      add_owed(*current, line.substr(0, blank), count);
    }
  }
  std::erase_if(listings_, [](const auto& entry) { return entry.second.empty(); });
}

const owed_counts* owed_ledger::owed_to(const std::string& listing) const {
  auto it = listings_.find(listing);
  return it == listings_.end() ? nullptr : &it->second;
}

void owed_ledger::append_section(std::string& text, const std::string& listing,
                                 const owed_counts& counts) {
  if (counts.empty()) return;
  text.append(listing_tag);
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
  owed = saturating_add(owed, count);
}

}  // namespace tallier

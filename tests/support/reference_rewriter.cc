#include "reference_rewriter.h"

#include <cstdint>
#include <cstdio>

namespace tallier {
namespace {

constexpr uint64_t highest_count = 4294967295u;

bool is_blank(char c) { return c == ' '; }
bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_in(char c, const std::string& set) { return set.find(c) != std::string::npos; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

uint64_t capped(uint64_t n) { return n > highest_count ? highest_count : n; }

// The first decimal number of a field's inside, white space before it
// skipped; 0 when there is none. A number too large reads as the highest
// count.
uint64_t first_number(std::string_view inside) {
  size_t i = 0;
  while (i < inside.size() && is_white(inside[i])) ++i;
  uint64_t n = 0;
  while (i < inside.size() && is_digit(inside[i])) {
    n = capped(n * 10 + static_cast<uint64_t>(inside[i] - '0'));
    ++i;
  }
  return n;
}

bool digits_and_white_only(std::string_view text) {
  for (char c : text) {
    if (!is_digit(c) && !is_white(c)) return false;
  }
  return true;
}

// The count as the field shows it: at least `digits` places, filled with
// zeros or blanks.
std::string count_text(uint64_t count, const count_format& form) {
  std::string digits = std::to_string(count);
  while (digits.size() < form.digits) digits.insert(digits.begin(), form.zero_fill ? '0' : ' ');
  return digits;
}

// `line` with the field of `count` at `at`; a line near the length limit
// first gives up the room the field is reserved, and when `at` lies in what
// it gave up, what lies before `at` goes instead.
std::string with_field(const settings& cfg, const std::string& line, size_t at, uint64_t count) {
  const size_t n = line.size();
  if (at > n) return line;
  const std::string field = cfg.open_bracket + count_text(count, cfg.count_form) + cfg.close_bracket;
  const size_t room = cfg.count_form.digits + 3u;
  const size_t kept = n + room > 255 ? n - room : n;
  if (at <= kept) return line.substr(0, at) + field + line.substr(at, kept - at);
  return line.substr(0, kept) + field + line.substr(at);
}

}  // namespace

reference_result reference_rewrite(const settings& cfg, std::string_view in,
                                   const std::vector<std::pair<std::string, count_t>>& downloads) {
  const std::string line(in);
  reference_result result;
  result.line = line;
  const size_t len = line.size();

  // Which lines can be entries: by their length and first character.
  if (len < 6) return result;
  const unsigned char first = static_cast<unsigned char>(line[0]);
  if (first < 0x21 || first > 0x7E) return result;
  if (is_in(line[0], "\",<=>\\|")) return result;

  // The name runs to the first blank (a tab does not end it) and has 2 to
  // 12 characters.
  const size_t name_end = line.find(' ');
  if (name_end == std::string::npos || name_end > 12 || name_end == 1) return result;
  const std::string name = line.substr(0, name_end);

  // The description starts at the first letter after the name, or with
  // dates not skipped at the first character that is not white space; a
  // directive (a slash and the character after it) is passed over.
  size_t description = std::string::npos;
  for (size_t i = name_end; i < len; ++i) {
    if (cfg.honour_directives && line[i] == '/') {
      ++i;
      continue;
    }
    if (cfg.skip_file_dates ? is_letter(line[i]) : !is_white(line[i])) {
      description = i;
      break;
    }
  }
  if (description == std::string::npos) return result;

  // This run's downloads of the name, in every spelling.
  uint64_t count = 0;
  for (const auto& [downloaded, times] : downloads) {
    if (!same_name(downloaded, name)) continue;
    result.hit = true;
    count = capped(count + times);
  }

  size_t insert_at = cfg.insert_column != 0 ? cfg.insert_column - 1u : description;

  // The first opening and the first closing bracket after the name, each
  // looked for on its own.
  size_t open = len, close = len;
  for (size_t i = name_end; i < len && open == len; ++i) {
    if (is_in(line[i], cfg.search_open)) open = i;
  }
  for (size_t i = name_end; i < len && close == len; ++i) {
    if (is_in(line[i], cfg.search_close)) close = i;
  }
  bool field = open < close && close < len &&
               digits_and_white_only(std::string_view(line).substr(open + 1, close - open - 1));
  // No count there: a field as this program writes it (its own first
  // opening and closing characters around a count: at least one digit, and
  // white space as a count field may hold) that opens after the first
  // opening bracket and no later than where the new field would go is the
  // old one.
  if (!field && open < len && !cfg.open_bracket.empty() && !cfg.close_bracket.empty() &&
      is_in(cfg.open_bracket[0], cfg.search_open) && is_in(cfg.close_bracket[0], cfg.search_close)) {
    for (size_t q = open; q <= insert_at && q < len && !field; ++q) {
      if (line[q] != cfg.open_bracket[0]) continue;
      size_t r = q + 1;
      bool digit = false;
      while (r < len && (is_digit(line[r]) || is_white(line[r])) && line[r] != cfg.close_bracket[0]) {
        digit = digit || is_digit(line[r]);
        ++r;
      }
      if (digit && r < len && line[r] == cfg.close_bracket[0]) {
        open = q;
        close = r;
        field = true;
      }
    }
  }

  std::string rest = line;  // the line the new field goes into
  std::string offered;      // the description offered
  if (field) {
    count = capped(count + first_number(std::string_view(line).substr(open + 1, close - open - 1)));
    // The old field goes, and a blank right after it with it.
    size_t after = close + 1;
    if (after < len && is_blank(line[after])) ++after;
    rest = line.substr(0, open) + line.substr(after);
    offered = line.substr(after);
    insert_at = open;
  } else if (insert_at < len) {
    offered = line.substr(insert_at);
  }
  result.line = with_field(cfg, rest, insert_at, count);
  if (count > 0) result.offered = reference_result::offer{name, offered, static_cast<count_t>(count)};
  return result;
}

}  // namespace tallier

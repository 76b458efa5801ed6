#include "top/top_ignore.h"

#include <memory>

#include "platform/dos_text.h"
#include "platform/letter_case.h"

namespace tallier {
namespace {

struct dos_name_parts {
  std::string_view base;
  std::string_view extension;
};

dos_name_parts split_at_last_dot(std::string_view text) {
  const size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return {text, {}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

// One part against its pattern part: "*" any run, "?" one character or,
// once the part is used up, nothing. Backtracks to the last "*" only, which
// keeps the match linear in practice for names of a few characters.
bool part_matches(std::string_view pattern, std::string_view part) {
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, star_n = 0;
  while (n < part.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || upper_char(pattern[p]) == upper_char(part[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
  return p == pattern.size();
}

}  // namespace

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
  const dos_name_parts want = split_at_last_dot(pattern);
  const dos_name_parts have = split_at_last_dot(name);
  return part_matches(want.base, have.base) && part_matches(want.extension, have.extension);
}

void top_ignore_files::add(std::string_view pattern) {
  // A listed name never holds a blank, so blanks and tabs around a pattern
  // (a value's trailing blank, an indented list line) are no part of it.
  const size_t first = pattern.find_first_not_of(" \t");
  if (first == std::string_view::npos) return;
  const size_t last = pattern.find_last_not_of(" \t");
  patterns_.emplace_back(pattern.substr(first, last - first + 1));
}

io_status top_ignore_files::add_list_file(env& e, const std::string& host_path) {
  std::unique_ptr<sequential_file> file;
  const io_status opened = e.open_sequential(host_path, &file);
  if (!opened.ok()) return opened;
  dos_text_reader reader(*file);
  std::string_view line;
  bool newline = false;
  while (reader.read_line(&line, &newline)) {
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] != ';') add(line);
  }
  return reader.status();
}

bool top_ignore_files::ignores(std::string_view name) const {
  for (const std::string& pattern : patterns_) {
    if (dos_wildcard_match(pattern, name)) return true;
  }
  return false;
}

}  // namespace tallier

#include "listing/line_rewriter.h"

#include <algorithm>
#include <bit>
#include <type_traits>

#include "listing/line_loop.h"
#include "platform/byte_search.h"
#include "platform/letter_case.h"
#include "core/decimal.h"

namespace tallier {
namespace {

// A file entry's first blank lies at 12 at most: names have 2 to 12
// characters.
constexpr size_t max_name_length = 12;
constexpr size_t min_entry_length = 6;
// The longest line a listing line buffer holds, with its terminator.
constexpr size_t line_limit = 255;
// The room of a one-character opening and a two-character closing bracket.
constexpr size_t bracket_room = 3;
// A copy of a line's part by blocks reads past the part's end, at most to
// the end of the line's padding.
static_assert(line_padding >= block_slack);

// Lines beginning with one of these are never file entries.
constexpr bool is_reserved_first(char c) {
  return c == '"' || c == ',' || c == '<' || c == '=' || c == '>' || c == '\\' || c == '|';
}

// Reads the count of an old field from the text between its brackets: true
// when the text holds nothing but digits and white space; the count is the
// first number in it (0 when none), stopping at the highest count.
[[gnu::always_inline]] inline bool read_old_count(std::string_view inner, count_t* count) {
  // One walk: the first number is read while the rest is checked.
  count_t n = 0;
  bool in_number = false, number_done = false;
  for (char c : inner) {
    if (is_digit(c)) {
      if (number_done) continue;
      in_number = true;
      const count_t digit = static_cast<count_t>(c - '0');
      n = n > (max_count - digit) / 10 ? max_count : n * 10 + digit;
    } else if (is_c_space(c)) {
      number_done = number_done || in_number;
    } else {
      return false;
    }
  }
  *count = n;
  return true;
}

}  // namespace

line_rewriter::line_rewriter(const settings& cfg)
    : field_(cfg),
      honour_directives_(cfg.honour_directives),
      skip_file_dates_(cfg.skip_file_dates),
      insert_column_(cfg.insert_column),
      cut_room_(size_t{cfg.count_form.digits} + bracket_room) {
  for (char c : cfg.search_open) bracket_kind_[static_cast<unsigned char>(c)] |= opening;
  for (char c : cfg.search_close) bracket_kind_[static_cast<unsigned char>(c)] |= closing;
  auto pair_of = [](const std::string& set, char* pair) {
    if (set.empty() || set.size() > 2) return false;
    pair[0] = set[0];
    pair[1] = set.back();
    return true;
  };
  char open_pair[2] = {}, close_pair[2] = {};
  bracket_pairs_ = pair_of(cfg.search_open, open_pair) && pair_of(cfg.search_close, close_pair);
  for (int k = 0; k < 2; ++k) {
    opens_[k] = spread(open_pair[k]);
    closes_[k] = spread(close_pair[k]);
  }
  start_form_ = !skip_file_dates_ ? start_form::not_white
                : honour_directives_ ? start_form::letter_or_slash
                                     : start_form::letter;
  // The field this program writes, when the search would find it.
  if (!cfg.open_bracket.empty() && !cfg.close_bracket.empty() &&
      (bracket_kind_[static_cast<unsigned char>(cfg.open_bracket[0])] & opening) &&
      (bracket_kind_[static_cast<unsigned char>(cfg.close_bracket[0])] & closing)) {
    own_open_ = cfg.open_bracket[0];
    own_close_ = cfg.close_bracket[0];
  }
}

namespace {

// The first place at or after `from` that `test` marks: from the line's
// marks when it lies among the first `marked` bytes they cover (64 or
// fewer), else by a search of the rest, which reads into the line's
// padding.
static_assert(line_padding >= first_marked_padding);
template <class Test>
[[gnu::always_inline]] inline size_t first_marked_at(std::string_view line, uint64_t marks, size_t from, Test test,
                                                     size_t marked = 64) {
  if (from < marked) {
    const uint64_t later = marks & (~uint64_t{0} << from);
    if (later != 0) return static_cast<size_t>(std::countr_zero(later));
    if (line.size() <= marked) return line.size();
    from = marked;
  }
  return first_marked_byte(line, from, test);
}

}  // namespace

template <line_rewriter::start_form form>
inline uint32_t line_rewriter::start_bits(byte_block b) const {
  if constexpr (form == start_form::not_white) {
    return bits_of(~(equal_to(b, ' ') | within(b, '\t', '\r')));
  } else {
    // The letter test's bytes are read from here, not made anew for each
    // line where the loop has no register to keep them in.
    const byte_block letters = reinterpret_cast<byte_block>(
        static_cast<byte_block>((b | mark_bytes_.blank) - mark_bytes_.first) <= mark_bytes_.span);
    if constexpr (form == start_form::letter) return bits_of(letters);
    return bits_of(letters | equal_to(b, mark_bytes_.slash));
  }
}

// Calls f with the form of the start test as a constant of the type.
template <class F>
[[gnu::always_inline]] inline auto line_rewriter::with_start_form(F f) const {
  switch (start_form_) {
    case start_form::letter:
      return f(std::integral_constant<start_form, start_form::letter>{});
    case start_form::letter_or_slash:
      return f(std::integral_constant<start_form, start_form::letter_or_slash>{});
    case start_form::not_white:
      break;
  }
  return f(std::integral_constant<start_form, start_form::not_white>{});
}

uint32_t line_rewriter::start_bits(byte_block b) const {
  return with_start_form([this, b](auto form) { return start_bits<form.value>(b); });
}

inline uint32_t line_rewriter::open_bits(byte_block b) const {
  return bits_of(equal_to(b, opens_[0]) | equal_to(b, opens_[1]));
}

inline uint32_t line_rewriter::close_bits(byte_block b) const {
  return bits_of(equal_to(b, closes_[0]) | equal_to(b, closes_[1]));
}

template <line_rewriter::start_form form>
[[gnu::always_inline]] inline line_rewriter::line_marks line_rewriter::mark_line_as(std::string_view line) const {
  // Four blocks, every test on each, and no branch on what they find; each
  // mark a chain of its own.
  const char* p = line.data();
  const byte_block b0 = load_block(p), b1 = load_block(p + 16), b2 = load_block(p + 32),
                   b3 = load_block(p + 48);
  const auto marks = [&](auto test) {
    return uint64_t{test(b0)} | uint64_t{test(b1)} << 16 | uint64_t{test(b2)} << 32 |
           uint64_t{test(b3)} << 48;
  };
  const uint64_t in_line = line.size() < 64 ? (uint64_t{1} << line.size()) - 1 : ~uint64_t{0};
  line_marks m;
  m.in_line = in_line;
  // A name ends at its first blank, among the first 16 bytes.
  m.blanks = uint64_t{bits_of(equal_to(b0, mark_bytes_.blank))} & in_line;
  // A description starts among the first 32 bytes as a rule: the rest is
  // searched only for a line whose start is not among them.
  m.starts = (uint64_t{start_bits<form>(b0)} | uint64_t{start_bits<form>(b1)} << 16) & in_line;
  if (bracket_pairs_) m.opens = marks([this](byte_block b) { return open_bits(b); }) & in_line;
  return m;
}

[[gnu::always_inline]] inline line_rewriter::line_marks line_rewriter::mark_line(std::string_view line) const {
  // The form of the start test is chosen once per line.
  return with_start_form(
      [&](auto form) __attribute__((always_inline)) { return mark_line_as<form.value>(line); });
}

std::string_view line_rewriter::padded(std::string_view line) {
  padded_.assign(line);
  padded_.append(line_padding, '\0');
  return std::string_view(padded_.data(), line.size());
}

[[gnu::always_inline]] inline void line_rewriter::find_brackets(std::string_view line, const line_marks& m, size_t from,
                                  size_t* field_open, size_t* field_close) const {
  const size_t len = line.size();
  if (bracket_pairs_) {
    const auto closing = [this](byte_block b) { return close_bits(b); };
    *field_open =
        first_marked_at(line, m.opens, from, [this](byte_block b) { return open_bits(b); });
    if (*field_open == len) return;
    *field_close =
        first_marked_at(line, bits_of_64(line.data(), closing) & m.in_line, from, closing);
    return;
  }
  for (size_t i = from; i < len; ++i) {
    const uint8_t kind = bracket_kind_[static_cast<unsigned char>(line[i])];
    if (kind == 0) continue;
    if ((kind & opening) != 0 && *field_open == len) *field_open = i;
    if ((kind & closing) != 0 && *field_close == len) *field_close = i;
    if (*field_open != len && *field_close != len) return;
  }
}

void line_rewriter::rewrite_line(std::string_view in, std::string& out,
                                 const download_table& downloads, top_offers& offers,
                                 listing_state& state) {
  const std::string_view line = padded(in);
  out.resize(line.size() + extra_room());
  out.resize(static_cast<size_t>(write_line<true>(line, out.data(), downloads, offers, state) - out.data()));
}

template <bool may_list_changes>
[[gnu::always_inline]] inline char* line_rewriter::write_line(std::string_view in, char* out, const download_table& downloads,
                                top_offers& offers, listing_state& state) {
  // A line that passes through is copied only then: most lines get a field.
  if (char* end = rewrite_entry<may_list_changes>(in, out, downloads, offers, state)) return end;
  return copy_blocks(out, in.data(), in.size());
}

// The lines are rewritten where the reader holds them: past a line's end
// the rewriter reads what the reader puts there.
static_assert(dos_text_reader::padding >= line_padding);

void line_rewriter::count_lines(dos_text_reader& reader, dos_text_writer* writer,
                                const download_table& downloads, top_offers& offers,
                                listing_state& state) {
  static const bool wide_vectors = wide_block_search() != nullptr;
  count_lines_built_for(wide_vectors, reader, writer, downloads, offers, state);
}

void line_rewriter::count_lines_built_for(bool wide_vectors, dos_text_reader& reader, dos_text_writer* writer,
                                          const download_table& downloads, top_offers& offers,
                                          listing_state& state) {
  // Only a dry run lists the changes: the entries of a normal run do not
  // ask for each whether to.
  if (writer == nullptr || state.changes != nullptr) {
    count_lines_apart(reader, writer, downloads, offers, state);
  } else if (wide_vectors) {
    count_in_place_wide(reader, *writer, downloads, offers, state);
  } else {
    count_in_place(reader, *writer, downloads, offers, state);
  }
}

[[gnu::always_inline]] inline void line_rewriter::count_in_place(dos_text_reader& reader, dos_text_writer& out,
                                                                 const download_table& downloads,
                                                                 top_offers& offers, listing_state& state) {
  dos_text_writer::in_place lines(out, max_entry_line + extra_room());
  for_each_listing_line(reader, &lines, [&](std::string_view line) __attribute__((always_inline)) {
    return lines.end_line(write_line<false>(line, lines.line_space(), downloads, offers, state));
  });
  lines.give_back();
}

// Built for AVX2, the same loop takes three-operand vector instructions
// (no copy of a block before each compare) and 32-byte moves; with BMI1
// and BMI2, a count of trailing zeros with no test for a zero word first
// and shifts by a variable count that need no count register. It runs
// only where the processor has them.
[[gnu::target("avx2,bmi,bmi2")]] void line_rewriter::count_in_place_wide(dos_text_reader& reader, dos_text_writer& out,
                                                                const download_table& downloads,
                                                                top_offers& offers, listing_state& state) {
  count_in_place(reader, out, downloads, offers, state);
}

count_t line_rewriter::settle_owed(std::string_view name, count_t total, listing_state& state) {
  owed_key_.assign(name);
  upper(owed_key_);
  if (state.owed != nullptr) {
    auto it = state.owed->find(owed_key_);
    if (it != state.owed->end()) total = saturating_add(total, it->second);
  }
  // Every line of the name gets the same: the count is kept once.
  if (state.given != nullptr && total > 0) (*state.given)[owed_key_] = total;
  return total;
}

[[gnu::always_inline]] inline bool line_rewriter::may_be_entry(std::string_view in) {
  const auto first = static_cast<unsigned char>(in.empty() ? 0 : in[0]);
  return first >= 0x21 && first <= 0x7E && in.size() >= min_entry_length && !is_reserved_first(in[0]);
}

[[gnu::always_inline]] inline bool line_rewriter::find_entry(std::string_view in, const line_marks& m, size_t* filename_point,
                               size_t* insertion_point) const {
  const size_t len = in.size();
  if (!may_be_entry(in)) return false;

  // The name runs to the first blank (a tab does not end it), at most 12
  // characters on.
  constexpr uint64_t name_places = (uint64_t{1} << (max_name_length + 1)) - 1;
  if ((m.blanks & name_places) == 0) return false;
  const size_t name_end = static_cast<size_t>(std::countr_zero(m.blanks));
  if (name_end == 1) return false;
  // The description starts at the first letter (or, with file dates
  // counted as text, the first character that is no white space) after
  // the name; an embedded directive, a slash and the character after it,
  // is passed over.
  size_t start = name_end;
  for (;;) {
    start = first_marked_at(in, m.starts, start, [this](byte_block b) { return start_bits(b); }, start_marked);
    if (start >= len) return false;
    if (!honour_directives_ || in[start] != '/') break;
    start += 2;
  }
  *filename_point = name_end;
  // A configured column takes the place of the description start.
  *insertion_point = insert_column_ != 0 ? insert_column_ - 1u : start;
  return true;
}

[[gnu::always_inline]] inline bool line_rewriter::find_old_field(std::string_view line, const line_marks& m, size_t filename_point,
                                   size_t insertion_point, size_t* field_open, size_t* field_close,
                                   count_t* count) const {
  const size_t len = line.size();
  *field_open = len;
  *field_close = len;
  find_brackets(line, m, filename_point, field_open, field_close);
  // With no opening bracket there is no field of either kind.
  if (*field_open == len) return false;
  return (*field_open < *field_close && *field_close < len &&
          read_old_count(line.substr(*field_open + 1, *field_close - *field_open - 1), count)) ||
         find_own_field(line, *field_open, insertion_point, field_open, field_close, count);
}

[[gnu::always_inline]] inline size_t line_rewriter::after_field(std::string_view line, size_t field_close) {
  // The old field goes, and with it one blank after it, nothing else.
  size_t after = field_close + 1;
  if (after < line.size() && line[after] == ' ') ++after;
  return after;
}

template <bool may_list_changes>
[[gnu::always_inline]] inline char* line_rewriter::rewrite_entry(std::string_view in, char* out,
                                   const download_table& downloads, top_offers& offers,
                                   listing_state& state) {
  size_t filename_point = 0, insertion_point = 0;
  if (!may_be_entry(in)) return nullptr;
  const line_marks marks = mark_line(in);
  if (!find_entry(in, marks, &filename_point, &insertion_point)) return nullptr;

  const std::string_view name = in.substr(0, filename_point);
  // The old field is looked for while the look-up's part of the table is
  // fetched.
  const download_table::started_lookup lookup = downloads.start_lookup(name);
  count_t old_count = 0;
  size_t field_open = 0, field_close = 0;
  const bool old_field =
      find_old_field(in, marks, filename_point, insertion_point, &field_open, &field_close, &old_count);
  count_t total = 0;
  if (downloads.lookup_nocase(lookup, &total)) saturating_increment(state.hits);
  // Most entries have nothing owed and no downloads to keep.
  if (state.owed != nullptr || (state.given != nullptr && total > 0)) total = settle_owed(name, total, state);

  // Where the description starts, for an offer: its text is made only for
  // one, as most entries make none.
  size_t description_at = in.size();
  char* end = nullptr;
  if (old_field) {
    // The new field takes the old one's place: the line around it is
    // written straight from the input.
    description_at = after_field(in, field_close);
    total = saturating_add(total, old_count);
    state.counted_before = true;
    end = write_field_between(total, in.substr(0, field_open), in.substr(description_at), out);
  } else {
    // No field (or brackets around other text): the description runs from
    // the insertion point to the end of the line.
    if (insertion_point < in.size()) description_at = insertion_point;
    end = write_count_field(total, insertion_point, in, out);
  }
  if (total > 0 && state.feeds_top) {
    offers.offer(name, in.substr(description_at), total);
  }
  if (may_list_changes && state.changes != nullptr && (!old_field || total != old_count)) {
    state.changes->push_back({std::string(name), old_field ? std::optional(old_count) : std::nullopt, total});
  }
  return end;
}

size_t line_rewriter::strip_count_fields(std::string_view in, std::string& out,
                                        std::vector<count_change>* changes) {
  out.assign(in);
  size_t filename_point = 0, insertion_point = 0;
  const std::string_view line = padded(in);
  if (!find_entry(line, mark_line(line), &filename_point, &insertion_point)) return 0;
  size_t removed = 0;
  size_t field_open = 0, field_close = 0;
  count_t count = 0;
  // The field a run would read goes; so does a field that then stands in its
  // place (fields stacked by runs with other brackets). A bracket later in
  // the description stays: it is text, not a count this program wrote.
  for (;;) {
    const std::string_view now = padded(out);
    if (!find_old_field(now, mark_line(now), filename_point, insertion_point, &field_open,
                        &field_close, &count)) {
      break;
    }
    if (removed > 0 && field_open != insertion_point) break;
    // The count a run reads is that of the first field.
    if (removed == 0 && changes != nullptr) {
      changes->push_back({std::string(in.substr(0, filename_point)), count, std::nullopt});
    }
    out.erase(field_open, after_field(out, field_close) - field_open);
    insertion_point = field_open;
    ++removed;
  }
  return removed;
}

bool line_rewriter::find_own_field(std::string_view line, size_t from, size_t insertion_point,
                                   size_t* field_open, size_t* field_close, count_t* count) const {
  if (own_open_ == 0 || own_close_ == 0) return false;
  // A field is written at the insertion point or where an old field stood
  // before it: never after it.
  for (size_t open = line.find(own_open_, from);
       open != std::string_view::npos && open <= insertion_point;
       open = line.find(own_open_, open + 1)) {
    const size_t close = line.find(own_close_, open + 1);
    if (close == std::string_view::npos) return false;
    const std::string_view inner = line.substr(open + 1, close - open - 1);
    if (inner.find_first_of("0123456789") != std::string_view::npos && read_old_count(inner, count)) {
      *field_open = open;
      *field_close = close;
      return true;
    }
  }
  return false;
}

void line_rewriter::insert_count_field(count_t count, size_t insert_point, std::string_view in,
                                       std::string& out) {
  const std::string_view line = padded(in);
  out.resize(line.size() + extra_room());
  out.resize(static_cast<size_t>(write_count_field(count, insert_point, line, out.data()) - out.data()));
}

[[gnu::always_inline]] inline char* line_rewriter::write_count_field(count_t count, size_t insert_point, std::string_view in,
                                       char* out) const {
  if (insert_point > in.size()) return copy_blocks(out, in.data(), in.size());
  return write_field_between(count, in.substr(0, insert_point), in.substr(insert_point), out);
}

[[gnu::always_inline]] inline char* line_rewriter::write_field_between(count_t count, std::string_view head, std::string_view tail,
                                         char* out) const {
  const size_t k = head.size();
  const size_t n = k + tail.size();
  // Near the limit the line gives up its last characters for the field;
  // most lines are far from it.
  if (n + cut_room_ > line_limit) [[unlikely]] {
    const size_t m = n > cut_room_ ? n - cut_room_ : 0;
    if (k <= m) {
      tail = tail.substr(0, m - k);
    } else {
      head = head.substr(0, m);
    }
  }
  // Each copy may write past its end what the next overwrites.
  char* p = copy_blocks(out, head.data(), head.size());
  p = field_.write(p, count);
  return copy_blocks(p, tail.data(), tail.size());
}

}  // namespace tallier

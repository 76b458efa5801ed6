// The rewriting of one listing line: the download count field of a file
// entry is written or brought up to date, and the file offered to the top
// table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collect/download_table.h"
#include "listing/count_field.h"
#include "listing/listing_state.h"
#include "platform/byte_search.h"
#include "platform/dos_text.h"
#include "core/settings.h"
#include "top/top_offers.h"

namespace tallier {

// The longest line that is taken for a file entry; a longer one is written
// back unchanged.
constexpr size_t max_entry_line = 254;
// The bytes after a line that line_rewriter::write_line may read.
constexpr size_t line_padding = 64;

class line_rewriter {
 public:
  // Takes what the rewriting needs from the settings of the run once.
  explicit line_rewriter(const settings& cfg);

  // Writes into `out` the line `in` (without its line end, at most 254
  // characters) as it is to be written back. A file entry gets its count
  // field: the downloads of this run (looked up ignoring letter case) and
  // the counts owed to the listing (state.owed) plus the count of an old
  // field, which is removed; what is added is kept in state.given. A
  // matched line adds 1 to state.hits; a file with a count above 0 goes to
  // `offers` (for the top table) unless state.feeds_top is clear. Other
  // lines pass through.
  void rewrite_line(std::string_view in, std::string& out, const download_table& downloads,
                    top_offers& offers, listing_state& state);
  // The room write_line needs at its output beyond the line's length: for
  // the count field, and for the bytes a copy by blocks writes past its
  // end.
  size_t extra_room() const { return field_.longest() + block_slack; }
  // The lines of a listing, through the line loop (line_loop.h) with one of
  // two actions; a line goes to `writer` when there is one.
  // Counting: each line rewritten as rewrite_line does, straight into the
  // buffer of `writer`.
  void count_lines(dos_text_reader& reader, dos_text_writer* writer,
                   const download_table& downloads, top_offers& offers, listing_state& state);
  // The same with the loop that writes into the buffer built for every
  // processor, or for those with AVX2, BMI1 and BMI2 (wide_block_search()
  // not null), which count_lines takes where the processor has them: the
  // same results.
  void count_lines_built_for(bool wide_vectors, dos_text_reader& reader, dos_text_writer* writer,
                             const download_table& downloads, top_offers& offers, listing_state& state);
  // Stripping: each line as strip_count_fields leaves it; state.hits counts
  // the lines that lost a field.
  void strip_lines(dos_text_reader& reader, dos_text_writer* writer, listing_state& state);

  // Writes into `out` the line `in` (at most 254 characters) without the
  // count field a run would read from it, and without a field that then
  // stands in its place; the rest of the line stays as a run leaves it when
  // it removes an old field. Returns the number of fields removed: 0 for a
  // line that is no file entry or has no field. An entry that loses its
  // count is added to `changes` when that is set.
  size_t strip_count_fields(std::string_view in, std::string& out,
                            std::vector<count_change>* changes = nullptr);

  // Writes into `out` the line `in` with a count field holding `count`
  // at `insert_point`; a point beyond the line's end leaves it unchanged. A
  // line near the length limit first loses its last characters to make room
  // for the field.
  void insert_count_field(count_t count, size_t insert_point, std::string_view in,
                          std::string& out);
  // insert_count_field writing at `out`, which has room for in.size() +
  // extra_room() bytes, from `in` followed by line_padding bytes that can
  // be read; returns the end of the line written.
  char* write_count_field(count_t count, size_t insert_point, std::string_view in, char* out) const;

 private:
  // rewrite_line writing at `out`, which has room for in.size() +
  // extra_room() bytes (a writer's buffer); returns the end of the line
  // written. `in` is followed by line_padding bytes that can be read, as
  // the lines of a dos_text_reader are. Without `may_list_changes`,
  // state.changes must be unset: the entries then do not look at it.
  template <bool may_list_changes>
  char* write_line(std::string_view in, char* out, const download_table& downloads,
                   top_offers& offers, listing_state& state);
  // count_lines with no writer, or listing the changes (a dry run): each
  // line rewritten as rewrite_line does, then written. It and strip_lines
  // lie in line_loop.cc, apart from the loop that writes into the buffer
  // (the listing phase's hot path), so that their code takes nothing of
  // that file's inlining.
  // The loop that writes into the buffer, and the same built for AVX2 with
  // BMI1 and BMI2.
  void count_in_place(dos_text_reader& reader, dos_text_writer& out, const download_table& downloads,
                      top_offers& offers, listing_state& state);
  void count_in_place_wide(dos_text_reader& reader, dos_text_writer& out, const download_table& downloads,
                           top_offers& offers, listing_state& state);
  void count_lines_apart(dos_text_reader& reader, dos_text_writer* writer,
                         const download_table& downloads, top_offers& offers,
                         listing_state& state);
  // write_line for a file entry: nullptr, having written nothing, for a
  // line that passes through.
  template <bool may_list_changes>
  char* rewrite_entry(std::string_view in, char* out, const download_table& downloads,
                      top_offers& offers, listing_state& state);
  // The line `head` + `tail` with the field between them, cut near the
  // length limit, written at `out`; returns its end.
  char* write_field_between(count_t count, std::string_view head, std::string_view tail,
                            char* out) const;

  // The places of the bytes that matter among the first 64 of a line, a
  // bit each, bits past the line's end clear: the blanks of the first 16
  // (a name ends among them), where a description may start among the
  // first start_marked (with directives, slashes too), and with bracket
  // pairs the opening brackets.
  // The rest of a longer line is searched when a place is not among them.
  // The closing brackets are not kept here: find_brackets marks them only
  // for a line with an opening one.
  struct line_marks {
    uint64_t in_line = 0;  // the first 64 bytes that belong to the line
    uint64_t blanks = 0;
    uint64_t starts = 0;
    uint64_t opens = 0;
  };
  static constexpr size_t start_marked = 32;
  line_marks mark_line(std::string_view line) const;
  // What may start a description, for the directive and date settings.
  enum class start_form { letter, letter_or_slash, not_white };
  template <start_form form>
  line_marks mark_line_as(std::string_view line) const;
  template <start_form form>
  uint32_t start_bits(byte_block b) const;
  uint32_t start_bits(byte_block b) const;
  template <class F>
  auto with_start_form(F f) const;
  uint32_t open_bits(byte_block b) const;
  uint32_t close_bits(byte_block b) const;
  // A copy of `line` followed by line_padding bytes, valid until the next
  // call.
  std::string_view padded(std::string_view line);

  // Whether the line can be a file entry at all, by its first character
  // and its length: most lines that are none are told so before they are
  // marked.
  static bool may_be_entry(std::string_view in);
  // For a file entry: the end of its name (the first blank) and where its
  // count field goes (the description start, or the configured column).
  // False for a line that passes through.
  bool find_entry(std::string_view in, const line_marks& m, size_t* filename_point,
                  size_t* insertion_point) const;

  // The old count field of a file entry: its brackets' places and count.
  bool find_old_field(std::string_view line, const line_marks& m, size_t filename_point,
                      size_t insertion_point, size_t* field_open, size_t* field_close,
                      count_t* count) const;

  // Where the text after a field closed at field_close resumes: past one blank.
  static size_t after_field(std::string_view line, size_t field_close);

  // Sets *field_open to the first place at or after `from` holding an
  // opening character and, when there is one, *field_close to the first
  // holding a closing one; each stays the line's length when there is none
  // (with no opening bracket the line has no field, and *field_close is not
  // looked for).
  void find_brackets(std::string_view line, const line_marks& m, size_t from,
                     size_t* field_open, size_t* field_close) const;

  // A field in the form this program writes it (its brackets around digits
  // and blanks) where it writes it (starting at or before the insertion
  // point), found past brackets that hold no count. The first search
  // stops at the first opening and the first closing bracket, so a field
  // written inside or after other brackets (a description "[Win] ..." gets
  // "[<3> Win] ...") would not be read back, and each run would add a field
  // and lose the count. `from` is the first opening bracket the first
  // search found: no field opens before it. Sets the brackets' places and
  // the count.
  bool find_own_field(std::string_view line, size_t from, size_t insertion_point,
                      size_t* field_open, size_t* field_close, count_t* count) const;

  // The downloads of this run of `name` with what is owed to it; kept in
  // state.given.
  count_t settle_owed(std::string_view name, count_t total, listing_state& state);

  // Per byte: whether it can open and whether it can close a count field.
  static constexpr uint8_t opening = 1;
  static constexpr uint8_t closing = 2;
  std::array<uint8_t, 256> bracket_kind_{};
  // When each set holds one or two characters (as by default), the search
  // takes sixteen bytes at a time for the two of each.
  bool bracket_pairs_ = false;
  start_form start_form_ = start_form::not_white;
  byte_block opens_[2] = {};   // each bracket of a pair in every byte
  byte_block closes_[2] = {};
  // The bytes of the name's end and of the letter test: a blank (whose
  // code is also a letter's case bit), 'a', the span to 'z', and the slash
  // of a directive, in every byte.
  struct {
    byte_block blank = spread(' ');
    byte_block first = spread('a');
    byte_block span = spread('z' - 'a');
    byte_block slash = spread('/');
  } mark_bytes_;
  count_field field_;
  char own_open_ = 0;   // 0 when the field written cannot be searched for
  char own_close_ = 0;
  bool honour_directives_;
  bool skip_file_dates_;
  uint16_t insert_column_;
  size_t cut_room_;     // what a line near the limit gives up for the field
  std::string owed_key_;            // a name upper-cased, reused
  std::string padded_;              // a line copied with its padding, reused
  std::string line_;                // a line rewritten that goes to no buffer, reused
};

}  // namespace tallier

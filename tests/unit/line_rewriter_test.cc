// The rewriting of listing lines: where the count field goes, what it holds,
// and what is offered to the top table.
#include <gtest/gtest.h>

#include <functional>

#include "listing/line_rewriter.h"
#include "platform/letter_case.h"
#include "worked_examples.h"

namespace tallier {
namespace {

using setup = std::function<void(settings&)>;

void defaults(settings&) {}
// With dates not skipped, the search for the description stops at the first byte that is not blank
// instead of the first letter. A date then counts as description and the field goes in front of
// it.
void nodates(settings& cfg) { cfg.skip_file_dates = false; }
// Columns count from 1, so column(16) means offset 15. The lambda copies c, because it is called
// after this function has returned.
setup column(uint16_t c) {
  return [c](settings& cfg) { cfg.insert_column = c; };
}

// One line put through rewrite_line with all it should bring about. hits and offered are separate:
// an old <7> on a name without downloads gives 0 hits and still an offer of 7.
struct line_case {
  const char* what;
  setup config;
  std::string in;
  std::string out;
  count_t hits;        // 1 when the name was found in the download table
  count_t offered;     // the count offered to the top table; 0 for none
  // It is the text behind the insertion point, or behind the old field and its one blank. Rows
  // without an offer leave it empty, and so does a field at the very end of the line.
  std::string filedesc;  // the description offered
};

// The fixture is built anew for each test, with three downloads of EDITOR.ZIP and two of
// GAMES12.ZIP. The numbers in the rows rest on that: an old <12> on EDITOR.ZIP must become <15>,
// and a name in neither group gets <0>. Changing these counts changes the expected text of nearly
// all the tables.
class rewriter_test : public testing::Test {
 protected:
  rewriter_test() : downloads(100) {
    for (int i = 0; i < 3; ++i) downloads.count_download("EDITOR.ZIP");
    for (int i = 0; i < 2; ++i) downloads.count_download("GAMES12.ZIP");
  }

  // Settings, rewriter, offers and state are made for each row, so hits and offers cannot carry
  // over from the row before. Only the download table is shared.
  void check(const line_case& c) {
    settings cfg;
    c.config(cfg);
    line_rewriter rewriter(cfg);
    top_offers offers;
    listing_state state;
    std::string outbuf;
    rewriter.rewrite_line(c.in, outbuf, downloads, offers, state);
    EXPECT_EQ(outbuf, c.out) << c.what;
    EXPECT_EQ(state.hits, c.hits) << c.what;
    // This must be an ASSERT: it leaves check before offers[0] is read from an empty list. The
    // caller's loop still goes on to its next row.
    ASSERT_EQ(offers.size(), c.offered != 0 ? 1u : 0u) << c.what;
    if (c.offered != 0) {
      EXPECT_EQ(offers[0].count, c.offered) << c.what;
      EXPECT_EQ(offers[0].description, c.filedesc) << c.what;
      // The offer carries the name as the line spells it, up to the first blank: "editor.zip"
      // stays in small letters although its count was found under "EDITOR.ZIP".
      EXPECT_EQ(offers[0].name, c.in.substr(0, c.in.find(' '))) << c.what;
    }
  }

  download_table downloads;
};

// By default the description starts at the first letter behind the name, which is how the date
// column is passed over. A '/' is skipped together with the character after it, so the b of "/b"
// is not taken for that letter.
TEST_F(rewriter_test, worked_examples) {
  const line_case cases[] = {
      {"new field", defaults, "EDITOR.ZIP   Full-screen text editor",
       "EDITOR.ZIP   <3> Full-screen text editor", 1, 3, "Full-screen text editor"},
      {"old field updated", defaults, "EDITOR.ZIP   <12> Full-screen text editor",
       "EDITOR.ZIP   <15> Full-screen text editor", 1, 15, "Full-screen text editor"},
      {"date column", defaults, "GAMES12.ZIP  12-01-93  Collection of games",
       "GAMES12.ZIP  12-01-93  <2> Collection of games", 1, 2, "Collection of games"},
      {"date column, -nodates", nodates, "GAMES12.ZIP  12-01-93  Collection of games",
       "GAMES12.ZIP  <2> 12-01-93  Collection of games", 1, 2, "12-01-93  Collection of games"},
      {"never downloaded", defaults, "UTILS.ARJ  Disk utilities", "UTILS.ARJ  <0> Disk utilities", 0, 0,
       ""},
      {"leading blank", defaults, " continued description of the entry above",
       " continued description of the entry above", 0, 0, ""},
      {"reserved first character", defaults, "=== New uploads ===", "=== New uploads ===", 0, 0, ""},
      {"bracket text", defaults, "UTILS.ARJ  Disk utilities [needs 386]",
       "UTILS.ARJ  <0> Disk utilities [needs 386]", 0, 0, ""},
      {"directive", defaults, "UTILS.ARJ  /b Disk utilities", "UTILS.ARJ  /b <0> Disk utilities", 0, 0,
       ""},
  };
  for (const line_case& c : cases) check(c);
}

TEST_F(rewriter_test, count_format_for_every_combination) {
  for (const worked::count_format_row& row : worked::count_formats) {
    const std::string field = row.field;
    // The lambda refers to this round's row and field, which is enough because check calls it
    // before it returns. The brackets are cut from the ends of the expected field, and the blank
    // after the field is part of the closing bracket, not something the rewriter adds by itself.
    check({row.config,
           [&](settings& cfg) {
             cfg.count_form = {static_cast<uint8_t>(row.digits), row.zero_fill};
             cfg.open_bracket = field.substr(0, 1);
             cfg.close_bracket = field.substr(field.size() - 1) + " ";  // as CLOSEBRACKET gives it
           },
           "EDITOR.ZIP   Full-screen text editor", "EDITOR.ZIP   " + field + " Full-screen text editor", 1, 3,
           "Full-screen text editor"});
  }
}

// An entry has at least six characters, a first character that is not reserved, a name of 2 to 12
// characters ended by a blank, and a place where a description starts. If one of these fails, the
// line must come out unchanged. Only a blank ends the name: with a tab after "EDITOR.ZIP" the
// first blank comes at offset 22, so the name is too long.
TEST_F(rewriter_test, which_lines_are_file_entries) {
  // Literals such as "\x82" "DITOR.ZIP" are split because a hex escape would take the D as another
  // digit. The row with a NUL gives its lengths, 17 and 21, because a string made from the bare
  // literal would end at the NUL.
  const line_case cases[] = {
      {"five characters", defaults, "AB Cd", "AB Cd", 0, 0, ""},
      {"six characters", defaults, "AB Cde", "AB <0> Cde", 0, 0, ""},
      {"empty line", defaults, "", "", 0, 0, ""},
      {"control character first", defaults, "\tEDITOR.ZIP Full", "\tEDITOR.ZIP Full", 0, 0, ""},
      {"high byte first", defaults, "\x82" "DITOR.ZIP Full", "\x82" "DITOR.ZIP Full", 0, 0, ""},
      {"DEL first", defaults, "\x7F" "DITOR.ZIP Full", "\x7F" "DITOR.ZIP Full", 0, 0, ""},
      {"quote", defaults, "\"EDITOR.ZIP Full", "\"EDITOR.ZIP Full", 0, 0, ""},
      {"comma", defaults, ",EDITOR.ZIP Full", ",EDITOR.ZIP Full", 0, 0, ""},
      {"less-than", defaults, "<EDITOR.ZIP Full", "<EDITOR.ZIP Full", 0, 0, ""},
      {"greater-than", defaults, ">EDITOR.ZIP Full", ">EDITOR.ZIP Full", 0, 0, ""},
      {"backslash", defaults, "\\EDITOR.ZIP Full", "\\EDITOR.ZIP Full", 0, 0, ""},
      {"bar", defaults, "|EDITOR.ZIP Full", "|EDITOR.ZIP Full", 0, 0, ""},
      {"hyphen separator", defaults, "--- New uploads", "--- <0> New uploads", 0, 0, ""},
      {"name of 12", defaults, "ABCDEFGH.ZIP Desc", "ABCDEFGH.ZIP <0> Desc", 0, 0, ""},
      {"name of 13", defaults, "ABCDEFGHI.ZIP Desc", "ABCDEFGHI.ZIP Desc", 0, 0, ""},
      {"name of 1", defaults, "A Description", "A Description", 0, 0, ""},
      {"no blank", defaults, "EDITOR.ZIP", "EDITOR.ZIP", 0, 0, ""},
      {"tab makes the name long", defaults, "EDITOR.ZIP\tFull-screen text", "EDITOR.ZIP\tFull-screen text",
       0, 0, ""},
      {"tab inside a short name", defaults, "AB\tC Desc", "AB\tC <0> Desc", 0, 0, ""},
      {"no letter after the name", defaults, "EDITOR.ZIP  12345 <7>", "EDITOR.ZIP  12345 <7>", 0, 0, ""},
      {"no letter, -nodates", nodates, "EDITOR.ZIP  12345", "EDITOR.ZIP  <3> 12345", 1, 3, "12345"},
      {"only blanks after the name, -nodates", nodates, "EDITOR.ZIP    ", "EDITOR.ZIP    ", 0, 0, ""},
      {"letter case ignored", defaults, "editor.zip   Full", "editor.zip   <3> Full", 1, 3, "Full"},
      {"high byte is no letter", defaults, "EDITOR.ZIP   \x82t text", "EDITOR.ZIP   \x82<3> t text", 1, 3,
       "t text"},
      {"high byte, -nodates", nodates, "EDITOR.ZIP   \x82t text", "EDITOR.ZIP   <3> \x82t text", 1, 3,
       "\x82t text"},
      {"NUL is an ordinary byte", defaults, std::string("EDITOR.ZIP \0 Full", 17),
       std::string("EDITOR.ZIP \0 <3> Full", 21), 1, 3, "Full"},
      {"slash last ends the scan", defaults, "EDITOR.ZIP 12 /", "EDITOR.ZIP 12 /", 0, 0, ""},
      {"directive before the description", defaults, "EDITOR.ZIP   /bFull text",
       "EDITOR.ZIP   /b<3> Full text", 1, 3, "Full text"},
      {"directives not skipped", [](settings& cfg) { cfg.honour_directives = false; },
       "UTILS.ARJ  /b Disk utilities", "UTILS.ARJ  /<0> b Disk utilities", 0, 0, ""},
      {"directive, -nodates", nodates, "UTILS.ARJ  /b 12-01-93 Disk utilities",
       "UTILS.ARJ  /b <0> 12-01-93 Disk utilities", 0, 0, ""},
      {"directives not skipped, -nodates",
       [](settings& cfg) {
         // With both skips off, the '/' is the first byte that is not blank and the field goes
         // before it. With dates still skipped, as in the row "directives not skipped", the walk
         // passes the '/' as no letter and stops at the b, which gives "/<0> b".
         cfg.honour_directives = false;
         cfg.skip_file_dates = false;
       },
       "UTILS.ARJ  /b Disk utilities", "UTILS.ARJ  <0> /b Disk utilities", 0, 0, ""},
  };
  for (const line_case& c : cases) check(c);
}

// An old field is an opening and a closing character from the search sets, in any pairing, with
// only digits and blanks between them. Its number is added to the downloads, and empty brackets
// add nothing. The field leaves with at most one blank after it, and the new one takes its place.
// Brackets that hold anything else are text, and a new field is inserted. Counts stop at
// 4294967295 instead of wrapping round.
TEST_F(rewriter_test, count_fields) {
  const line_case cases[] = {
      {"blanks around the digits", defaults, "EDITOR.ZIP   < 12 > Full", "EDITOR.ZIP   <15> Full", 1, 15,
       "Full"},
      {"square opening", defaults, "EDITOR.ZIP   [12> Full", "EDITOR.ZIP   <15> Full", 1, 15, "Full"},
      {"angle closed by square", defaults, "EDITOR.ZIP   <12] Full", "EDITOR.ZIP   <15> Full", 1, 15,
       "Full"},
      {"empty brackets", defaults, "EDITOR.ZIP   <> Full", "EDITOR.ZIP   <3> Full", 1, 3, "Full"},
      {"blank brackets", defaults, "EDITOR.ZIP   <  > Full", "EDITOR.ZIP   <3> Full", 1, 3, "Full"},
      {"two numbers: the first counts", defaults, "EDITOR.ZIP   <1 2> Full", "EDITOR.ZIP   <4> Full", 1,
       4, "Full"},
      {"minus sign is no count", defaults, "EDITOR.ZIP   <-1> Full", "EDITOR.ZIP   <-1> <3> Full", 1, 3,
       "Full"},
      {"letter is no count", defaults, "EDITOR.ZIP   <a1> Full", "EDITOR.ZIP   <<3> a1> Full", 1, 3,
       "a1> Full"},
      {"field at the end", defaults, "EDITOR.ZIP   Full <12>", "EDITOR.ZIP   Full <15> ", 1, 15, ""},
      {"only a blank goes with the old field", defaults, "EDITOR.ZIP   [12]Full-screen text editor",
       "EDITOR.ZIP   <15> Full-screen text editor", 1, 15, "Full-screen text editor"},
      {"a tab after the old field stays", defaults, "EDITOR.ZIP   <12>\tFull",
       "EDITOR.ZIP   <15> \tFull", 1, 15, "\tFull"},
      {"closing before opening", defaults, "EDITOR.ZIP   Text -> see <4>",
       "EDITOR.ZIP   <3> Text -> see <4>", 1, 3, "Text -> see <4>"},
      {"old count only", defaults, "UTILS.ARJ  <7> Disk utilities", "UTILS.ARJ  <7> Disk utilities", 0, 7,
       "Disk utilities"},
      {"old count saturates", defaults, "UTILS.ARJ  <99999999999> Disk",
       "UTILS.ARJ  <4294967295> Disk", 0, 4294967295u, "Disk"},
      {"sum saturates", defaults, "EDITOR.ZIP <4294967294> Disk", "EDITOR.ZIP <4294967295> Disk", 1,
       4294967295u, "Disk"},
      {"foreign brackets are not found again",
       [](settings& cfg) {
         // Only the brackets written change here, not the sets searched. The "(3)" is therefore
         // plain text to the rewriter, and a second field appears beside it.
         cfg.open_bracket = '(';
         cfg.close_bracket = ") ";
       },
       "EDITOR.ZIP   (3) Full", "EDITOR.ZIP   (3) (3) Full", 1, 3, "Full"},
      {"configured search sets",
       [](settings& cfg) {
         // The reverse case: parentheses are searched for while angle brackets are still written.
         // "(12)" is read and becomes "<15>", and the "<4>" at the end is no field under these
         // sets.
         cfg.search_open = '(';
         cfg.search_close = ')';
       },
       "EDITOR.ZIP   (12) Full <4>", "EDITOR.ZIP   <15> Full <4>", 1, 15, "Full <4>"},
  };
  for (const line_case& c : cases) check(c);
}

// The column replaces the search for the description, but an old field found in the line wins over
// it. "EDITOR.ZIP   Full" has 17 characters: column 18 appends the field, while column 40 leaves
// the text alone and still counts a hit and offers the 3. A field at column 1 makes the next run's
// line start with '<', a reserved first character, so that run neither updates nor counts it.
TEST_F(rewriter_test, insert_column) {
  const line_case cases[] = {
      {"inside a word", column(16), "EDITOR.ZIP   Full-screen text editor",
       "EDITOR.ZIP   Fu<3> ll-screen text editor", 1, 3, "ll-screen text editor"},
      {"a field keeps its place", column(5), "EDITOR.ZIP   <12> Full", "EDITOR.ZIP   <15> Full", 1, 15,
       "Full"},
      {"beyond the end", column(40), "EDITOR.ZIP   Full", "EDITOR.ZIP   Full", 1, 3, ""},
      {"right after the end", column(18), "EDITOR.ZIP   Full", "EDITOR.ZIP   Full<3> ", 1, 3, ""},
      {"column 1", column(1), "EDITOR.ZIP   Full", "<3> EDITOR.ZIP   Full", 1, 3,
       "EDITOR.ZIP   Full"},
      {"column 1, next run", column(1), "<3> EDITOR.ZIP   Full", "<3> EDITOR.ZIP   Full", 0, 0, ""},
  };
  for (const line_case& c : cases) check(c);
}

// Turning feeds_top off holds back the offer only; the field and the hit are the same as with it
// on.
TEST_F(rewriter_test, offers_only_when_allowed) {
  settings cfg;
  line_rewriter rewriter(cfg);
  top_offers offers;
  listing_state state;
  state.feeds_top = false;
  std::string outbuf;
  rewriter.rewrite_line("EDITOR.ZIP   Full", outbuf, downloads, offers, state);
  EXPECT_EQ(outbuf, "EDITOR.ZIP   <3> Full");
  EXPECT_EQ(state.hits, 1u);
  EXPECT_EQ(offers.size(), 0u);
}

// The spellings are added together: 1 old + 1 for "editor.zip" + 3 for "EDITOR.ZIP" gives 5. A hit
// is counted for the line, not for each spelling.
TEST(rewriter, adds_downloads_of_every_spelling) {
  download_table downloads(10);
  downloads.count_download("editor.zip");
  for (int i = 0; i < 3; ++i) downloads.count_download("EDITOR.ZIP");
  settings cfg;
  line_rewriter rewriter(cfg);
  top_offers top;
  listing_state state;
  std::string outbuf;
  rewriter.rewrite_line("Editor.Zip  <1> Full", outbuf, downloads, top, state);
  EXPECT_EQ(outbuf, "Editor.Zip  <5> Full");
  EXPECT_EQ(state.hits, 1u);
}

// A field written inside or behind brackets that hold no count is read back
// by the next run: the count goes on adding up and no second field appears.
TEST(rewriter, reads_back_its_own_field_behind_other_brackets) {
  // Two downloads are added on each run, so the field goes 2, 4, 6. On the second run of the
  // "[Win]" row the first letter is again the W, just behind the field; in the column row offset
  // 14 is the field's own '<'. A field must be recognised on either side of the insertion point.
  download_table downloads(10);
  for (int i = 0; i < 2; ++i) downloads.count_download("GAME.ZIP");
  struct row {
    setup config;
    std::string in;
    std::string first;
    std::string third;
  } rows[] = {
      {defaults, "GAME.ZIP  [Win] Fun game", "GAME.ZIP  [<2> Win] Fun game", "GAME.ZIP  [<6> Win] Fun game"},
      {defaults, "GAME.ZIP  <NEW> Fun game", "GAME.ZIP  <<2> NEW> Fun game", "GAME.ZIP  <<6> NEW> Fun game"},
      {column(15), "GAME.ZIP  <a> Fun game", "GAME.ZIP  <a> <2> Fun game", "GAME.ZIP  <a> <6> Fun game"},
      // A bracketed number away from the insertion point stays text, as
      // the first search leaves it.
      {defaults, "GAME.ZIP  Fun -> see <4>", "GAME.ZIP  <2> Fun -> see <4>",
       "GAME.ZIP  <6> Fun -> see <4>"},
  };
  for (const row& r : rows) {
    settings cfg;
    r.config(cfg);
    line_rewriter rewriter(cfg);
    top_offers top;
    listing_state state;
    std::string line = r.in, outbuf;
    rewriter.rewrite_line(line, outbuf, downloads, top, state);
    EXPECT_EQ(outbuf, r.first);
    for (int run = 2; run <= 3; ++run) {
      // The result is copied before it becomes the input, because the same call writes to outbuf.
      line = outbuf;
      rewriter.rewrite_line(line, outbuf, downloads, top, state);
    }
    EXPECT_EQ(outbuf, r.third);
  }
}

// The length limit: a line whose field might not fit gives up its last
// count digits + 3 characters.
TEST(rewriter, cuts_a_line_near_the_limit) {
  settings cfg;
  // A width of 4 reserves seven characters: the digits, two brackets and the blank. The limit that
  // counts here is 255 characters with the field.
  cfg.count_form = {4, false};
  line_rewriter rewriter(cfg);
  std::string line;
  for (int i = 0; i < 250; ++i) line += static_cast<char>('a' + i % 26);
  std::string out;
  rewriter.insert_count_field(7, 20, line, out);
  // 250 + 7 is over 255, so the last seven characters go and 243 stay: 20 before the field and 223
  // behind it.
  EXPECT_EQ(out, line.substr(0, 20) + "<   7> " + line.substr(20, 223));
  // The insertion point inside the cut-off end: what lies between the cut
  // and the point is dropped.
  rewriter.insert_count_field(7, 245, line, out);
  // The text from the insertion point on is kept even though it lies behind the cut. Only offsets
  // 243 and 244 are lost, and the result is 243 + 7 + 5 = 255 characters long.
  EXPECT_EQ(out, line.substr(0, 243) + "<   7> " + line.substr(245));
  rewriter.insert_count_field(7, 250, line, out);
  EXPECT_EQ(out, line.substr(0, 243) + "<   7> ");
  // 251 is past the end of the 250 characters, so there is no place for a field and the line comes
  // back whole, without the cut. 250, right at the end, still takes one.
  rewriter.insert_count_field(7, 251, line, out);
  EXPECT_EQ(out, line);
  // 248 + 7 fits in 255: nothing is cut.
  rewriter.insert_count_field(7, 20, line.substr(0, 248), out);
  EXPECT_EQ(out, line.substr(0, 20) + "<   7> " + line.substr(20, 228));
  // A count wider than the room reserved makes a longer line, kept whole.
  rewriter.insert_count_field(123456789, 20, line.substr(0, 249), out);
  // 249 + 7 is 256, so seven characters go and 242 stay. The nine digits then make a field of 12,
  // and the result has 254 characters.
  EXPECT_EQ(out, line.substr(0, 20) + "<123456789> " + line.substr(20, 222));
}

// An old field of a line near the limit: the line is cut as the line
// without its field would be, for every length around the limit and fields
// with and without a blank after them, the field at its place and later.
TEST_F(rewriter_test, old_field_of_a_line_near_the_limit_is_cut_as_the_line_without_it) {
  settings cfg;
  cfg.count_form = {4, false};
  line_rewriter rewriter(cfg);
  top_offers top;
  listing_state state;
  std::string description;
  for (int i = 0; i < 254; ++i) description += static_cast<char>('a' + i % 26);
  // The lengths below reach the cut for two of the fields. Without "<12> " a line of 254 keeps 249
  // characters, one too many for a field of 7; without "<12>" this starts at 253. The six
  // characters of "[  7] " leave 248 at most, which still fits.
  for (const char* field : {"<12> ", "<12>", "[  7] "}) {
    for (const char* head : {"EDITOR.ZIP   ", "EDITOR.ZIP   word "}) {
      for (size_t len = 235; len <= 254; ++len) {
        // The field's own size is taken off first, so that the line with the field put in has
        // exactly len characters.
        const std::string stripped = (std::string(head) + description).substr(0, len - std::string(field).size());
        const std::string p1_text = stripped.substr(0, std::string(head).size());
        const std::string line = p1_text + field + stripped.substr(p1_text.size());
        // The second character tells the fields apart: '1' in the two forms of <12>, a blank in "[
        // 7] ".
        const count_t old_count = field[1] == '1' ? 12 : 7;
        std::string expected, out;
        // The expected text comes from insert_count_field on the line without its field, so this
        // test shows that both ways agree; the cut itself is pinned down by the test before it.
        rewriter.insert_count_field(3 + old_count, p1_text.size(), stripped, expected);
        rewriter.rewrite_line(line, out, downloads, top, state);
        EXPECT_EQ(out, expected) << field << " " << head << " " << len;
      }
    }
  }
}

TEST_F(rewriter_test, brackets_are_found_alike_sixteen_bytes_at_a_time_and_byte_by_byte) {
  // Sets of one or two characters are searched sixteen bytes at a time; the
  // same sets spelt with a character twice more are searched byte by byte.
  // Brackets at every place of lines of up to three blocks.
  struct sets {
    const char* open;
    const char* close;
  } pairs[] = {{"<[", ">]"}, {"(", ")"}, {"<", "<"}};
  for (const sets& p : pairs) {
    settings fast, slow;
    fast.search_open = p.open;
    fast.search_close = p.close;
    // "<[" becomes "<[<<": the same set, but longer than two characters, which is what selects the
    // search byte by byte.
    slow.search_open = std::string(p.open) + p.open[0] + p.open[0];
    slow.search_close = std::string(p.close) + p.close[0] + p.close[0];
    line_rewriter by_blocks(fast), by_bytes(slow);
    const std::string chars = std::string(p.open) + p.close + "7 x";
    uint32_t seed = 99;
    // The seed is fixed, so a failing line comes up again on the next run. The upper half of the
    // state is used because the low bits of such a generator repeat after a few steps.
    auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int round = 0; round < 3000; ++round) {
      // One name is in the download table and the other is not, so offers come both from downloads
      // and from old counts alone.
      std::string line = next() % 2 ? "EDITOR.ZIP  " : "OTHER.ARJ ";
      const size_t length = line.size() + next() % 120;
      while (line.size() < length) line += next() % 4 == 0 ? chars[next() % chars.size()] : 'd';
      top_offers offers_a, offers_b;
      listing_state state_a, state_b;
      std::string a, b;
      by_blocks.rewrite_line(line, a, downloads, offers_a, state_a);
      by_bytes.rewrite_line(line, b, downloads, offers_b, state_b);
      ASSERT_EQ(a, b) << line;
      ASSERT_EQ(offers_a.size(), offers_b.size()) << line;
      // Equal sizes may both be zero, and then there is no offer to compare.
      if (offers_a.size() > 0) {
        ASSERT_EQ(offers_a[0].description, offers_b[0].description) << line;
      }
    }
  }
}

TEST_F(rewriter_test, description_start_is_the_one_a_walk_byte_by_byte_finds) {
  // Lines of names, blanks, tabs, digits, dates, directives and words, up
  // to four blocks long, under the four forms of the search: the field goes
  // where a plain walk from the first blank finds the description.
  struct form {
    bool directives;
    bool skip_dates;
  } forms[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  // There are no brackets among these characters, so no old field can turn up and move the
  // insertion point.
  const std::string chars = "  \t/b1-.9Ab";
  uint32_t seed = 5;
  auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (const form& f : forms) {
    settings cfg;
    cfg.honour_directives = f.directives;
    cfg.skip_file_dates = f.skip_dates;
    line_rewriter rewriter(cfg);
    for (int round = 0; round < 3000; ++round) {
      std::string line = next() % 2 ? "EDITOR.ZIP" : "A.B";
      const size_t length = line.size() + next() % 100;
      while (line.size() < length) line += chars[next() % chars.size()];
      size_t start = line.find(' ');
      if (start != std::string::npos) {
        for (; start < line.size(); ++start) {
          const char c = line[start];
          if (f.directives && c == '/') {
            // This step and the loop's own pass the '/' and the character after it. A '/' at the
            // end of the line takes start beyond the size, which the entry test below reads as no
            // description.
            ++start;
            continue;
          }
          // Tab to carriage return count as blanks here, but not in the search for the end of the
          // name above, which takes only ' '.
          if (f.skip_dates ? is_letter(c) : !(c == ' ' || (c >= '\t' && c <= '\r'))) break;
        }
      }
      // The names begin with a letter and have at least three characters, so the reserved
      // characters and the lower limit of two need no test here. Random characters can lengthen a
      // name past 12, and a line without a blank fails because npos is larger than 12.
      const bool entry = line.size() >= 6 && start < line.size() && line.find(' ') <= 12;
      std::string expected = line, out;
      // The blank is part of the comparison: "EDITOR.ZIP1" is another name and has no downloads.
      const count_t downloaded = line.starts_with("EDITOR.ZIP ") ? 3 : 0;
      if (entry) rewriter.insert_count_field(downloaded, start, line, expected);
      top_offers top;
      listing_state state;
      rewriter.rewrite_line(line, out, downloads, top, state);
      ASSERT_EQ(out, expected) << f.directives << f.skip_dates << " [" << line << "]";
    }
  }
}

}  // namespace
}  // namespace tallier

// The listing line rewriter on any line, under settings taken from the front
// of the input: the count field of every entry, the splice of a new field at
// any point, and the offers to the top table. Every line must come out as
// the plain reference rewriter of tests/support writes it, with the same hit
// and offer; and a line rewritten once must come out the same from a run
// that counts no download (its count is read back and nothing is added to
// it), unless the insert column lies inside its name.
#include <cstdlib>
#include <string>

#include "collect/download_table.h"
#include "fuzz_support.h"
#include "listing/line_rewriter.h"
#include "reference_rewriter.h"
#include "top/top_offers.h"
#include "top/top_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallier;
  fuzz_input in(data, size);
  settings cfg;
  const uint8_t flags = in.byte();
  cfg.skip_file_dates = flags & 1;
  cfg.honour_directives = flags & 2;
  cfg.count_form.zero_fill = flags & 4;
  cfg.count_form.digits = static_cast<uint8_t>(in.byte() % 6);
  cfg.insert_column = static_cast<uint16_t>(in.byte() % 80);
  if (flags & 8) {
    cfg.search_open = "([{<";
    cfg.search_close = ")]}>";
    cfg.open_bracket = '{';
    cfg.close_bracket = "} ";  // as CLOSEBRACKET gives it
  }
  const count_t count = static_cast<count_t>(in.byte()) << (in.byte() % 32);
  const size_t insert_point = in.byte();

  // Every line's first word is a file downloaded in this run, so that the
  // look-up finds something.
  std::string_view text = in.rest();
  download_table downloads(50);
  std::vector<std::pair<std::string, count_t>> counted;  // the same, for the reference
  top_table top(5);
  top_offers offers;
  line_rewriter rewriter(cfg);
  listing_state state;
  std::string outbuf, again;
  download_table nothing(1);
  listing_state next;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, std::min<size_t>(end - start, max_entry_line));
    if (!downloads.full()) {
      const std::string_view name = line.substr(0, line.find(' '));
      downloads.count_download(name);
      counted.emplace_back(name, 1);
    }
    const size_t offers_before = offers.size();
    const count_t hits_before = state.hits;
    rewriter.rewrite_line(line, outbuf, downloads, offers, state);
    const reference_result want = reference_rewrite(cfg, line, counted);
    if (outbuf != want.line || state.hits - hits_before != (want.hit ? 1u : 0u)) std::abort();
    if (offers.size() - offers_before != (want.offered ? 1u : 0u)) std::abort();
    if (want.offered) {
      const auto got = offers[offers_before];
      if (got.count != want.offered->count || got.name != want.offered->name ||
          got.description != std::string_view(want.offered->description).substr(0, top_description_width)) {
        std::abort();
      }
    }
    // An insert column inside the name splits the name, as configured.
    const bool column_after_name = cfg.insert_column == 0 || cfg.insert_column > line.find(' ') + 1;
    if (outbuf.size() <= max_entry_line && column_after_name) {
      rewriter.rewrite_line(outbuf, again, nothing, offers, next);
      if (again != outbuf) std::abort();
    }
    rewriter.insert_count_field(count, insert_point, line, outbuf);
    start = end + 1;
  }
  offers.make_to(top, "Fuzzed area");
  top.sort_for_report();
  return 0;
}

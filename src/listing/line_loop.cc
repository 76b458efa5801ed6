// The line loop's actions that write no line straight into a writer's
// buffer: counting with nothing written, and stripping.
#include "listing/line_loop.h"

namespace tallier {

void line_rewriter::count_unwritten_lines(dos_text_reader& reader, const download_table& downloads,
                                          top_offers& offers, listing_state& state) {
  // The lines are rewritten for their hits and offers alone.
  for_each_listing_line(reader, nullptr, [&](std::string_view line) {
    rewrite_line(line, line_, downloads, offers, state);
  });
}

void line_rewriter::strip_lines(dos_text_reader& reader, dos_text_writer* writer,
                                listing_state& state) {
  for_each_listing_line(reader, writer, [&](std::string_view line) {
    if (strip_count_fields(line, line_, state.changes) > 0) saturating_increment(state.hits);
    if (writer != nullptr) writer->write_line(line_);
  });
}

}  // namespace tallier

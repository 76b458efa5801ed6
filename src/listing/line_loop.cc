// The line loop's actions that write no line straight into a writer's
// buffer: counting with nothing written or with the changes listed, and
// stripping.
#include "listing/line_loop.h"

namespace tallier {

void line_rewriter::count_lines_apart(dos_text_reader& reader, dos_text_writer* writer,
                                      const download_table& downloads, top_offers& offers,
                                      listing_state& state) {
  for_each_listing_line(reader, writer, [&](std::string_view line) {
    rewrite_line(line, line_, downloads, offers, state);
    return write_line_to(writer, line_);
  });
}

void line_rewriter::strip_lines(dos_text_reader& reader, dos_text_writer* writer,
                                listing_state& state) {
  for_each_listing_line(reader, writer, [&](std::string_view line) {
    if (strip_count_fields(line, line_, state.changes) > 0) saturating_increment(state.hits);
    return write_line_to(writer, line_);
  });
}

}  // namespace tallier

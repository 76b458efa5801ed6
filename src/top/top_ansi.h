// The "Top Downloads" list in ANSI colour, for boards that show it as a
// bulletin (TOPANSI).
#pragma once

#include <string>

#include "core/settings.h"
#include "top/top_table.h"

namespace tallier {

// The sorted table as CP437 text with ANSI colour codes, newlines as "\n"
// (written as CR LF like every board file): a title bar, a heading, and one
// line per entry in columns (position, count, name, then the area and the
// description as the plain list shows them), each line at most 79 columns
// wide so that an 80-column screen never wraps: the columns are as wide as
// their widest entry (an area at most 16) and the description, cut when it
// must be, gets the rest. Control characters of the
// texts are shown as blanks: a description cannot move the cursor or
// change the colours.
std::string ansi_top_text(const settings& cfg, const top_table& topfiles);

}  // namespace tallier

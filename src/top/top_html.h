// The "Top Downloads" list as the board's web page (TOPHTML).
#pragma once

#include <string>

#include "core/settings.h"
#include "platform/clock.h"
#include "top/download_days.h"
#include "top/top_table.h"

namespace tallier {

// The sorted table as one HTML5 page in UTF-8 that needs nothing else: no
// script, style sheet, font or image is loaded (its content security policy
// forbids it), and its one style block suits a phone and a desktop, light
// and dark. It shows the title, the time of the run and the top list with
// the columns the plain list shows; with `days` (a download log is kept) a
// bar chart of the downloads of each day and the files downloaded most in
// the last seven days, without the names the top list keeps out. Every
// text is code page 437, turned into Unicode and escaped.
std::string html_top_page(const settings& cfg, const top_table& topfiles, calendar_time run_time,
                          const download_days* days);

}  // namespace tallier

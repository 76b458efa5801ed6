// The "Top Downloads" report.
#pragma once

#include <string>

#include "core/settings.h"
#include "top/top_table.h"

namespace tallier {

// The text of the report of the sorted table, for cfg.top_report.
std::string top_report_text(const settings& cfg, const top_table& top);

}  // namespace tallier

// The "Top Downloads" report.
#pragma once

#include <string>

#include "core/settings.h"
#include "top/top_table.h"

namespace tallier {

// The text of the report of the sorted table, for cfg.topoutput.
std::string top_list_text(const configstruct& cfg, const top_table& topfiles);

}  // namespace tallier

// The "Top Downloads" report.
#pragma once

#include "platform/console.h"
#include "platform/env.h"
#include "core/settings.h"
#include "top/top_table.h"

namespace tallier {

// Writes the sorted table to cfg.top_report, replacing the file in one step;
// a report that cannot be written leaves the old one and is reported.
void write_top_report(env& e, console& con, const settings& cfg, const top_table& top);

}  // namespace tallier

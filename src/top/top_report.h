// The "Top Downloads" report.
#pragma once

#include "platform/console.h"
#include "platform/env.h"
#include "core/settings.h"
#include "top/top_table.h"

namespace tallier {

// Writes the sorted table to cfg.top_report, and in colour to cfg.top_ansi
// when set, replacing each file in one step; a report that cannot be
// written leaves the old one and is reported. False when the colour list
// could not be written.
bool write_top_report(env& e, console& con, const settings& cfg, const top_table& top);

}  // namespace tallier

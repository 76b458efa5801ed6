// What the listing pass works with during a run.
#pragma once

#include <string>

#include "collect/download_table.h"
#include "listing/line_rewriter.h"
#include "platform/console.h"
#include "platform/env.h"
#include "core/settings.h"
#include "top/top_table.h"

namespace tallier {

struct listing_run {
  listing_run(env& e, console& con, const settings& s, const download_table& downloads,
              top_table& top)
      : e(e), con(con), s(s), downloads(downloads), top(top), rewriter(s) {
    rewritten.reserve(2 * max_entry_line);
  }

  env& e;
  console& con;
  const settings& s;
  const download_table& downloads;
  top_table& top;
  line_rewriter rewriter;
  std::string rewritten;  // the line to write, reused from line to line
};

}  // namespace tallier

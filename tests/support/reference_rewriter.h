// A plain statement of how one listing line is rewritten, written for
// clarity and not for speed, so that the fast rewriter of the program can
// be checked against it. It walks the line character by character and
// builds every text anew.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/count.h"
#include "core/settings.h"

namespace tallier {

// What a listing line becomes.
struct reference_result {
  std::string line;  // the line to write back
  bool hit = false;  // the name was among this run's downloads
  // The offer to the top table: made when the new count is above 0.
  struct offer {
    std::string name;
    std::string description;
    count_t count = 0;
  };
  std::optional<offer> offered;
};

// The line `line` (at most 254 characters) rewritten under `cfg`, with
// `downloads` (each name as the logs spell it, with its count) as the
// downloads of this run.
reference_result reference_rewrite(const settings& cfg, std::string_view line,
                                   const std::vector<std::pair<std::string, count_t>>& downloads);

}  // namespace tallier

// The directories that many paths of a run pass through, each read once for
// the run: a board's listings lie in directories under the same few, and
// mapping each listing's path would look at those again for every listing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"

namespace tallier {

// Reads the names of the host directory `dir` into `names`, in byte order
// (the order in which a name spelt in another case is looked for).
io_status read_sorted_names(env& e, const std::string& dir, std::vector<std::string>* names);

class directory_readings {
 public:
  // The names of the host directory `dir` in byte order, read the first
  // time they are asked for; nullptr when it cannot be read.
  const std::vector<std::string>* names(env& e, const std::string& dir);

 private:
  std::map<std::string, std::optional<std::vector<std::string>>, std::less<>> read_;
};

}  // namespace tallier

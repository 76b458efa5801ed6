// Adding lines to a log file exactly once, as one step of a commit that a
// later run may have to finish: the step is told done by the log's size
// when the run recorded what it will add.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace tallier {

// The size of the file at `path`: 0 when there is none.
io_status file_size(env& e, const std::string& path, uint64_t* bytes);

// Adds `bytes` to the end of the file at `path` (created when missing),
// durably, unless they are there already: `size_before` is the size the
// file had when the run recorded them. A file that still has that size gets
// all of them; one that holds a first part of them after that size (a run
// killed while adding) gets the rest; one that holds all of them gets
// nothing. A file that was cut shorter, replaced or added to by anyone else
// meanwhile gets all of them after what it holds.
io_status append_once(env& e, const std::string& path, std::string_view bytes, uint64_t size_before);

}  // namespace tallier

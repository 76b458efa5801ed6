// Adding lines to a log file exactly once, as one step of a commit that a
// later run may have to finish: the step is told done by the log's size
// when the run recorded what it will add.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace tallier {

// Both follow the links of `path` as a status file's are followed: a link
// that someone else planted is refused (io_status::untrusted_link).
//
// Where lines added to a log begin: its size (0 when there is none), and
// whether its last line was cut (a write that failed on a full disk), so
// that the new lines must start with a line end of their own.
struct log_end {
  uint64_t size = 0;
  bool cut = false;
};
io_status find_log_end(env& e, const std::string& path, log_end* end);

// Adds `bytes` to the end of the file at `path` (created when missing),
// durably, unless they are there already: `size_before` is the size the
// file had when the run recorded them. A file that still has that size gets
// all of them; one that holds a first part of them after that size (a run
// killed while adding) gets the rest; one that holds all of them gets
// nothing, and is flushed all the same. A file that was cut shorter, replaced or added to by anyone else
// meanwhile gets all of them after what it holds.
io_status append_once(env& e, const std::string& path, std::string_view bytes, uint64_t size_before);

}  // namespace tallier

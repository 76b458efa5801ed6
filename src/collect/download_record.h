// The lines of the download log (DLLOG): one per download or F'req counted
// in this run, so that a sysop can trace every count in a listing.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace tallier {

class download_record {
 public:
  // Adds the line of one counted entry: the time of its log entry, the
  // name it was counted under, and the log it came from as configured, as
  // "YYYY-MM-DD hh:mm:ss  NAME          LOG" and CR LF (the name filled to
  // 12 places; a longer one is kept whole).
  void add(const tm_record& when, std::string_view name, std::string_view log);

  // The lines added so far, as the download log, a DOS text file, holds
  // them.
  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  // The lines added after the first `size` bytes are dropped: the entries
  // of a second taken back out of the run's counts.
  size_t size() const { return text_.size(); }
  void cut_to(size_t size) { text_.resize(size); }

 private:
  std::string text_;
};

}  // namespace tallier

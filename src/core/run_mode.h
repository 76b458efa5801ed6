// What a run does, settled once from the settings when start-up is over:
// what it does to the listings' count fields and where its changes go.
#pragma once

#include <cstdint>

#include "core/settings.h"

namespace tallier {

// What the run does with the listings' count fields.
enum class run_task : uint8_t {
  count,  // the downloads of the logs are counted into them
  strip,  // -strip: they are taken out of the listings; no log is read
};

// Where the run's changes go.
enum class run_changes : uint8_t {
  commit,     // in place, through the journal, under the run lock
  backups,    // test mode: each new text goes to its listing's backup; no status file
  top_lists,  // no update: only the top lists are written
  nothing,    // dry run: nothing is written, created or locked; each change is shown
};

struct run_mode {
  run_task task = run_task::count;
  run_changes changes = run_changes::commit;

  bool strips() const { return task == run_task::strip; }
  bool commits() const { return changes == run_changes::commit; }
  // The new texts of the listings are written (to the backups, or on their
  // way to the listings' places).
  bool writes_listings() const { return changes == run_changes::commit || changes == run_changes::backups; }
  bool dry() const { return changes == run_changes::nothing; }
  bool operator==(const run_mode&) const = default;
};

// A dry run outranks no update, which outranks test mode.
constexpr run_mode mode_of(const settings& s) {
  return {s.strip_counts ? run_task::strip : run_task::count,
          s.dry_run      ? run_changes::nothing
          : s.no_update  ? run_changes::top_lists
          : s.test_mode  ? run_changes::backups
                         : run_changes::commit};
}

}  // namespace tallier

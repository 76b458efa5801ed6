// The commit point of a run: the journal is written whole and durable, then
// every change it records is made and the journal removed. The same steps
// finish the journal of a run that was killed: each of them can tell from
// the files whether it was made already, so a change is made once. The
// order of the steps, and what each may assume, are the invariants of
// commit_plan.h.
#pragma once

#include <string>
#include <vector>

#include "commit/journal.h"
#include "core/outcome.h"
#include "platform/console.h"
#include "platform/env.h"

namespace tallier {

// Makes the prepared file of every exchange durable, and its name (the
// directories of the prepared files are flushed after them); their
// writeback began when each was written, so that the flushes overlap. One that cannot be made
// durable is reported ("* Unable to write: <backup>"), removed and left out:
// its listing keeps its old text, and its counts go to `owed`; the commit
// went on past it.
outcome make_prepared_durable(env& e, console& con, std::vector<pending_exchange>& exchanges,
                              std::string& owed);

// Writes the journal to `path` durably: a new file, flushed to disk, then
// renamed into place with its directory flushed.
io_status write_journal(env& e, const std::string& path, const journal& j);

enum class journal_read { none, damaged, earlier_version, whole };
// Reads the journal at `path`. `none` when there is none (or it cannot be
// read, with `*error` set); `damaged` when it cannot be read whole.
journal_read read_journal(env& e, const std::string& path, journal* j, io_status* error);

struct commit_outcome {
  bool finished = false;   // every change that keeps counts made; journal removed
  bool failed = false;     // something could not be done (reported)
  bool owed = false;       // the ledger holds counts
  std::string ledger;      // its text: what is owed now
};

// Makes every change of the journal at `path`, in order: the exchanges (a
// listing changed since it was read, or whose exchange fails, keeps its old
// text and its counts go to the ledger), the writes, the appends, the
// ledger, and last the removal of the journal itself. Reports each failure.
commit_outcome apply_journal(env& e, console& con, const std::string& path, const journal& j);

// Writes each file whole in one step, in order, their flushes side by side
// (replace_text_files); each failure is reported with "* Unable to open:
// <name> for output!" and the reason. Whether each was written.
std::vector<bool> write_whole_files(env& e, console& con, const std::vector<pending_write>& writes);

}  // namespace tallier

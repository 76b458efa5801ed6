// The files beside the status file that make a run count every download
// once: the lock that keeps a second run out, the journal of the commit and
// the ledger of counts owed to listings that could not be rewritten.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commit/commit.h"
#include "commit/journal.h"
#include "core/outcome.h"
#include "core/owed_ledger.h"
#include "core/settings.h"
#include "listing/listing_job.h"
#include "platform/console.h"
#include "platform/env.h"

namespace tallier {

// The files of the commit, beside the status file: names for the console,
// host paths to open. Beside the file the status file's links end in, so
// that every name of one status file comes to one lock and one journal;
// the console then shows their host paths.
struct commit_files {
  std::string lock, journal, ledger;
  std::string lock_host, journal_host, ledger_host;
  std::string status;  // the status file, as the console shows it
};

commit_files beside_status_file(env& e, const settings& s);

// Where a journal written now for `files` stands (journal.h).
journal_place place_of_journal(env& e, const commit_files& files);

// One run at a time: a second one would count the same downloads again.
// Takes the lock and finishes an interrupted run. Fatal when the lock cannot
// be had; held back when the interrupted run cannot be finished (counting
// on would count its downloads again); went on when it was finished with
// failures.
outcome take_run_lock(env& e, console& con, const commit_files& files,
                      std::unique_ptr<file_lock>* lock);

// For a run that changes nothing (a dry run): says what the journal of an
// interrupted run holds, which the next run that commits completes first,
// and leaves it as it is.
void report_pending_journal(env& e, console& con, const commit_files& files);

// Removes the new files that a killed run left in the directories this run
// writes to (of the listings, the status file, the top lists), under the
// run lock. While a journal stands, its files are still wanted: nothing goes.
void remove_orphaned_files(env& e, const commit_files& files, const settings& s,
                           const std::vector<listing_job>& jobs);

// The owed ledger; held back when it exists and cannot be read. Each line of
// it that cannot be read is reported: its section is kept unpaid.
outcome read_ledger(env& e, console& con, const commit_files& files, owed_ledger* ledger);

// Removes the prepared listings of a run that commits nothing.
void discard_prepared(env& e, const std::vector<pending_exchange>& exchanges);

// One line on standard error for each listing counts are still owed to, so
// that exit status 2 of a run that could not pay them is explained.
void report_owed(console& con, const commit_files& files, const owed_ledger& owed);

}  // namespace tallier

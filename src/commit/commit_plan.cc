/*
 * Folds a run's plan into one journal and applies it from there; a listing dropped while the
 * prepared files are flushed has already moved its counts into the plan's owed text when the
 * ledger record is built.
 */
#include "commit/commit_plan.h"

#include <utility>

#include "commit/commit.h"
#include "platform/dos_path.h"

namespace tallier {

outcome commit_run(env& e, console& con, const commit_files& files, const owed_ledger& ledger,
                   commit_plan plan, owed_ledger* owed) {
  *owed = ledger;
  // Every prepared listing is durable before the journal that names it.
  const outcome durable = make_prepared_durable(e, con, plan.exchanges, plan.owed);
  journal j;
  j.place = place_of_journal(e, files);
  j.exchanges = std::move(plan.exchanges);
  j.writes = std::move(plan.writes);
  j.appends = std::move(plan.appends);
  const std::set<std::string>& settled = plan.settled;
  j.ledger = {files.ledger_host, files.ledger,
              ledger.text_without([&](const std::string& l) { return settled.count(l) != 0; }) +
                  plan.owed,
              true};
  if (const io_status written = write_journal(e, files.journal_host, j); !written.ok()) {
    // The exchanges were moved out of the plan, so the journal holds the only list of prepared
    // files left to remove.
    discard_prepared(e, j.exchanges);
    report_file_error(con, e, "* Unable to write: " + files.journal, files.journal,
                      files.journal_host, written);
    // `*owed` still equals the ledger read at the start, since no change was applied.
    return outcome::went_on;
  }
  const commit_outcome applied = apply_journal(e, con, files.journal_host, j);
  *owed = owed_ledger(applied.ledger);
  // Counts still owed give went_on even when every step succeeded.
  return worse(durable, went_on_unless(!applied.failed && !applied.owed));
}

}  // namespace tallier

// The run mode made of the settings, and the exit status made of an outcome.
#include <gtest/gtest.h>

#include <string>

#include "core/run_mode.h"
#include "run/exit_status.h"

namespace tallier {
namespace {

// Two tables of cases drive the steps from settings to run mode and from outcome to process
// status. The first test copies a row's switches into a fresh settings object, lets mode_of
// choose, and compares both the chosen changes and the answers of the mode's query methods, so the
// two cannot drift apart. The second reduces a pair of outcomes with worse before exit_status_of
// and exit_code turn the result into a number.
TEST(run_mode, a_dry_run_outranks_no_update_which_outranks_test_mode) {
  struct row {
    bool dry_run, no_update, test_mode, strip;
    run_changes changes;
    bool writes_listings, commits;
  };
  // The last three rows repeat earlier ones with strip on and expect the same changes, so
  // stripping must not affect what is written.
  const row rows[] = {
      {false, false, false, false, run_changes::commit, true, true},
      {false, false, true, false, run_changes::backups, true, false},
      {false, true, false, false, run_changes::top_lists, false, false},
      {false, true, true, false, run_changes::top_lists, false, false},
      {true, false, false, false, run_changes::nothing, false, false},
      {true, true, true, false, run_changes::nothing, false, false},
      {false, false, false, true, run_changes::commit, true, true},
      {false, false, true, true, run_changes::backups, true, false},
      {true, false, false, true, run_changes::nothing, false, false},
  };
  for (const row& r : rows) {
    settings s;
    s.dry_run = r.dry_run;
    s.no_update = r.no_update;
    s.test_mode = r.test_mode;
    s.strip_counts = r.strip;
    const run_mode mode = mode_of(s);
    const std::string what = "dry " + std::to_string(r.dry_run) + " noupdate " +
                             std::to_string(r.no_update) + " test " + std::to_string(r.test_mode) +
                             " strip " + std::to_string(r.strip);
    EXPECT_EQ(mode.changes, r.changes) << what;
    EXPECT_EQ(mode.strips(), r.strip) << what;
    // Only backups parts these two answers: listings are written but not committed.
    EXPECT_EQ(mode.writes_listings(), r.writes_listings) << what;
    EXPECT_EQ(mode.commits(), r.commits) << what;
    EXPECT_EQ(mode.dry(), r.dry_run) << what;
  }
}

TEST(exit_status, the_worst_outcome_gives_the_status) {
  struct row {
    outcome first, second;
    int code;
  };
  // The codes do not rise with severity: fatal gives 1 but went_on gives 2. Outcomes must
  // therefore be compared before they become codes, as the larger code of fatal and went_on would
  // wrongly be 2.
  const row rows[] = {
      {outcome::done, outcome::done, 0},        {outcome::done, outcome::went_on, 2},
      {outcome::went_on, outcome::done, 2},     {outcome::went_on, outcome::held_back, 2},
      {outcome::held_back, outcome::done, 2},   {outcome::done, outcome::fatal, 1},
      {outcome::fatal, outcome::went_on, 1},    {outcome::held_back, outcome::fatal, 1},
  };
  for (const row& r : rows) {
    EXPECT_EQ(exit_code(exit_status_of(worse(r.first, r.second))), r.code)
        << static_cast<int>(r.first) << " " << static_cast<int>(r.second);
  }
  // A signal's status is 128 plus its number, as shells report it: 128 + 15 = 143.
  EXPECT_EQ(exit_code(exit_status_of_signal(15)), 143);
}

}  // namespace
}  // namespace tallier

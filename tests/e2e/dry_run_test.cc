// --dry-run: a run's reading and counting over a board in any state, which
// leaves every byte and every name of the board as it was and names each
// entry whose count would change, old and new.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board.h"
#include "journal_sum.h"
#include "snapshot.h"

namespace e2e {
namespace {

const std::string fresh_listing =
    "EDITOR.ZIP   Full-screen text editor\n"
    "LISTER.ZIP   File lister\n"
    "OLDIE.ZIP    Old file\n";
const std::string counted_listing =
    "EDITOR.ZIP   <4> Full-screen text editor\n"
    "LISTER.ZIP   File lister\n"
    "OLDIE.ZIP    <7> Old file\n";

// The one-area board with one download of EDITOR.ZIP and two of LISTER.ZIP
// in its log, and the listing given.
void write_board(const scratch_dir& dir, const std::string& listing) {
  write_one_area_board(dir,
                       dl_line("05 Oct 09:41:07", "C:\\FILES\\EDITOR.ZIP") + "\n" +
                           dl_line("05 Oct 09:42:00", "C:\\FILES\\LISTER.ZIP") + "\n" +
                           dl_line("05 Oct 09:43:00", "C:\\FILES\\LISTER.ZIP") + "\n",
                       listing);
  dir.write("TALLIER.CFG", dos("AREAFILE C:\\MAX\\AREA.DAT\n"));
}

// Counted before: the listing holds counts and the status file the time of
// the previous run.
void write_counted_board(const scratch_dir& dir) {
  write_board(dir, counted_listing);
  dir.write("TALLIER.DAT", status_text("9 4 126", "23 0 0", "0 0 0", "0 0 0"));
}

// The journal of a run that was stopped after its commit point: it still
// has the top list and the owed ledger to write. Its last line holds the
// FNV-1a checksum of the bytes before it.
std::string pending_journal(const scratch_dir& dir) {
  const auto field = [](const std::string& bytes) { return std::to_string(bytes.size()) + "\n" + bytes + "\n"; };
  // Its place: where it stands, the device and inode of its directory, and
  // drive C.
  struct stat board;
  ::stat(dir.path().c_str(), &board);
  const std::string identity = std::to_string(board.st_dev) + " " + std::to_string(board.st_ino) + " 0 0";
  const std::string body = "TALLIER journal 2\nplace 3\n" + field(dir.at("TALLIER.JNL")) + field(identity) +
                           field("C " + dir.path() + "\n") + "write 4\n" + field(dir.at("TOPLIST.TXT")) +
                           field("TOPLIST.TXT") +
                           field(dos("\nTop Downloads\n")) + field("0") + "ledger 4\n" +
                           field(dir.at("TALLIER.OWE")) + field("TALLIER.OWE") + field("") + field("1");
  return tallier::journal_with_sum(body);
}

const std::string utilities = "Area: Utilities" + std::string(31, '.');

struct dry_case {
  const char* name;
  void (*make)(const scratch_dir& dir);
  std::vector<std::string> args;
  // What the report says of the board, in this order.
  std::vector<std::string> said;
};

class dry_run : public testing::TestWithParam<dry_case> {};

TEST_P(dry_run, changes_nothing_and_names_each_changed_count) {
  const dry_case& c = GetParam();
  scratch_dir dir;
  c.make(dir);
  const tree_snapshot before = snapshot_of(dir.path());
  std::vector<std::string> args = c.args;
  args.push_back("--dry-run");
  const run_result r = run_tallier(dir.path(), args);

  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(snapshot_of(dir.path()), before);
  size_t at = 0;
  for (const std::string& part : c.said) {
    const size_t found = r.out.find(part, at);
    EXPECT_NE(found, std::string::npos) << "missing in its place:\n" << part << "\nin:\n" << r.out;
    if (found != std::string::npos) at = found + part.size();
  }
  EXPECT_TRUE(contains(r.out, p("DRY RUN: nothing will be written, created or locked.\n")));
  EXPECT_TRUE(contains(r.out, p("Dry run: nothing was written.\n") + p("End of processing.\n")));
  for (const char* never : {"Writing", "TEST MODE", "Completing"}) {
    EXPECT_EQ(r.out.find(never), std::string::npos) << never << " in:\n" << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    all, dry_run,
    testing::Values(
        // Never counted: no status file, no count field; every entry gets one.
        dry_case{"clean",
                 [](const scratch_dir& dir) { write_board(dir, fresh_listing); },
                 {},
                 {p(utilities + "    2 file(s) hit.\n") + "      EDITOR.ZIP         none -> 1\n" +
                  "      LISTER.ZIP         none -> 2\n" + "      OLDIE.ZIP          none -> 0\n" +
                  p("File counts updated   : 2/2.\n")}},
        // An entry whose count stays the same is not named.
        dry_case{"counted_before",
                 write_counted_board,
                 {},
                 {p(utilities + "    2 file(s) hit.\n") + "      EDITOR.ZIP            4 -> 5\n" +
                  "      LISTER.ZIP         none -> 2\n" + p("File counts updated   : 2/2.\n")}},
        // Said, not completed: the next real run completes it.
        dry_case{"pending_journal",
                 [](const scratch_dir& dir) {
                   write_counted_board(dir);
                   dir.write("TALLIER.JNL", pending_journal(dir));
                 },
                 {},
                 {p("Interrupted run to complete   : TALLIER.JNL\n") + "      writes: TOPLIST.TXT\n",
                  "      EDITOR.ZIP            4 -> 5\n      LISTER.ZIP         none -> 2\n"}},
        // The backup's name is taken by a directory: a real run could not
        // rewrite the listing; a dry run writes no backup.
        dry_case{"listing_cannot_be_written",
                 [](const scratch_dir& dir) {
                   write_counted_board(dir);
                   std::filesystem::create_directory(dir.at("FILES/FILES.BAK"));
                 },
                 {},
                 {"      EDITOR.ZIP            4 -> 5\n      LISTER.ZIP         none -> 2\n"}},
        // Test mode would write the backups and the top list: the dry run
        // outranks it.
        dry_case{"test_mode", write_counted_board, {"-t"}, {"      EDITOR.ZIP            4 -> 5\n"}},
        // Stripping would take the counts out; nothing is counted.
        dry_case{"strip",
                 write_counted_board,
                 {"-strip"},
                 {p(utilities + "    2 count(s) removed.\n") + "      EDITOR.ZIP            4 -> none\n" +
                  "      OLDIE.ZIP             7 -> none\n" + p("Count fields removed  : 2.\n")}}),
    [](const testing::TestParamInfo<dry_case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e

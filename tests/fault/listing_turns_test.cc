// Listings rewritten side by side, on threads of their own, give the run
// exactly what they give rewritten one by one: the same console text on each
// stream, the same new listings and backups, top list and status file. The
// board has more areas than are ever in hand at once, a listing reached twice
// (once while its first rewrite is still going on, once long after), a
// missing one, one that is a directory, one named like its own backup, an
// excluded and a top-ignored area, and a top list short enough that the
// order of the offers decides who gets in.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "area_dat.h"
#include "board_env.h"
#include "harness.h"
#include "in_process_run.h"

namespace tallier {
namespace {

using e2e::dos;

// The board's real files, called from `threads` threads at once; the
// memory the banner reports is pinned. Its overrides keep no state, and the
// real files take calls from any number of threads, so it may say more
// threads than the processors would.
class threads_env : public board_env {
 public:
  threads_env(std::string root, unsigned threads) : board_env(std::move(root)), threads_(threads) {}
  unsigned concurrency() const override { return threads_; }
  uint64_t available_memory() override { return uint64_t{1} << 30; }

 private:
  unsigned threads_;
};

file_tree board_files() {
  std::vector<e2e::area> areas;
  file_tree files;
  std::string log;
  for (int a = 0; a < 14; ++a) {
    const std::string dir = 'A' + std::to_string(a);
    areas.push_back({"Area " + std::to_string(a), "C:\\FILES\\" + dir + "\\", ""});
    std::string listing = "=== Area " + std::to_string(a) + " ===\n\n";
    for (int k = 0; k < 6; ++k) {
      const std::string name = 'F' + std::to_string(a) + '_' + std::to_string(k) + ".ZIP";
      // Old counts that tie across areas: the first offers of a count win.
      listing += name + (k % 2 == 0 ? "  <" + std::to_string(k % 3 + 1) + "> " : "  ") +
                 "File " + std::to_string(k) + " of area " + std::to_string(a) + "\n";
      if (k == 1) listing += "                         a continued description\n";
      if ((a + k) % 4 == 0) log += "= 05 Oct 09:41:07 MAX1 DL-Z C:\\FILES\\" + dir + "\\" + name + "\n";
    }
    files["FILES/" + dir + "/FILES.BBS"] = dos(listing);
  }
  // Right after its first: the same listing, spelt otherwise.
  areas.insert(areas.begin() + 3, {"Area 2 again", "C:\\FILES\\A2\\", "c:\\files\\a2\\files.bbs"});
  // Beside Area 3's listing, with the same backup name.
  areas.insert(areas.begin() + 5, {"Shared backup", "C:\\FILES\\A3\\", "C:\\FILES\\A3\\FILES.TXT"});
  files["FILES/A3/FILES.TXT"] = dos("F3_9.ZIP  <4> Beside the listing\n");
  areas.push_back({"Area 0 again", "C:\\FILES\\A0\\", "C:\\FILES\\A0\\FILES.BBS"});
  areas.push_back({"Nowhere", "C:\\FILES\\NONE\\", ""});
  areas.push_back({"A directory", "C:\\FILES\\A1\\", "C:\\FILES\\A1\\SUB"});
  areas.push_back({"Own backup", "C:\\FILES\\A4\\", "C:\\FILES\\A4\\FILES.BAK"});
  files["FILES/A1/SUB/KEEP.TXT"] = "kept\r\n";
  files["FILES/A4/FILES.BAK"] = dos("F4_0.ZIP  <9> An old text\n");
  files["MAX/AREA.DAT"] = e2e::area_dat(areas);
  files["MAX/MAX.LOG"] = dos(log);
  files["TALLIER.CFG"] = dos(
      "LOGFILE C:\\MAX\\MAX.LOG\n"
      "MAILERTYPE NONE\n"
      "AREAFILE C:\\MAX\\AREA.DAT\n"
      "EXCLUDEAREA Area 6\n"
      "IGNOREAREA Area 7\n"
      "TOPFILES 7\n"
      "NOLASTDATE\n"
      "STATUSFILE C:\\TALLIER.DAT\n"
      "TOPOUTPUT C:\\TOPLIST.TXT\n");
  return files;
}

class listing_turns : public testing::Test {
 protected:
  // The board run with the listings rewritten side by side or one by one,
  // the configuration lines `more` added.
  board_run run(bool side_by_side, const std::string& more = "") {
    file_tree files = board_files();
    files["TALLIER.CFG"] += dos(more);
    board_.lay_out(files);
    threads_env board(board_.root().string(), side_by_side ? 4 : 1);
    return board_.run(board, {"-cC:\\TALLIER.CFG"});
  }

  in_process_board board_{"turns"};
};

TEST_F(listing_turns, side_by_side_the_run_is_the_same_as_one_by_one) {
  const board_run one = run(false);
  // The board shows what it is meant to: each case is there to compare.
  for (const char* said : {"Already done under: Area 2", "Already done under: Area 0", "Excluded.",
                           "Unable to open: C:\\FILES\\NONE\\FILES.BBS",
                           "Unable to write: C:\\FILES\\A4\\FILES.BAK"}) {
    EXPECT_NE((one.out + one.err).find(said), std::string::npos) << said;
  }
  for (int round = 0; round < 5; ++round) {
    const board_run several = run(true);
    EXPECT_EQ(several.exit_code, one.exit_code);
    EXPECT_EQ(several.out, one.out);
    EXPECT_EQ(several.err, one.err);
    EXPECT_EQ(several.files, one.files);
  }
}

// Test mode puts each new text under the backup name as it is made: of two
// listings that share it, the later one's text stays.
TEST_F(listing_turns, in_test_mode_the_shared_backup_keeps_the_later_listing) {
  const board_run one = run(false, "TESTMODE\n");
  EXPECT_EQ(one.files.at("FILES/A3/FILES.BAK"), dos("F3_9.ZIP  <4> Beside the listing\n"));
  for (int round = 0; round < 5; ++round) {
    const board_run several = run(true, "TESTMODE\n");
    EXPECT_EQ(several.out, one.out);
    EXPECT_EQ(several.files, one.files);
  }
}

}  // namespace
}  // namespace tallier

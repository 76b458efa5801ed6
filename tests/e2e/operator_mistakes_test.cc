// The mistakes sysops make: a misspelt switch or keyword, a value after a
// blank, a blank after a path, a status file the run cannot find, a
// download table too small, a configuration file that is not there. None
// of them may change a count.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "board.h"

namespace e2e {
namespace {
namespace fs = std::filesystem;

// Every file below the directory with its bytes, and every directory.
std::map<std::string, std::string> snapshot(const scratch_dir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    const std::string name = fs::relative(entry.path(), dir.path()).string();
    files[name] = entry.is_directory() ? "<dir>" : dir.read(name);
  }
  return files;
}

const std::string utils_listing =
    "EDITOR.ZIP   <12> Full-screen text editor\n"
    "LORD.ZIP     <43> Legend of the Red Dragon\n";
const std::string old_listing = "OLDGAME.ZIP  <3> A game of long ago\n";
// Saved by the run of the night before: every download up to 20 December.
const std::string saved_status = status_text("11 20 126", "23 0 0", "0 0 0", "0 0 0");

// A board whose listings hold counts and whose status file is in place:
// two areas, one of them excluded, a night of downloads in the user log.
void write_counted_board(const scratch_dir& dir, const std::string& extra_config = "") {
  dir.write("MAX/AREA.DAT", area_dat({{"Utilities", "C:\\FILES\\UTILS\\", ""},
                                      {"Old files", "C:\\FILES\\OLD\\", ""}}));
  dir.write("MAX/MAX.LOG",
            dos(dl_line("20 Dec 22:00:00", "C:\\FILES\\UTILS\\LORD.ZIP") + "\n" +
                dl_line("21 Dec 09:00:00", "C:\\FILES\\UTILS\\LORD.ZIP") + "\n" +
                dl_line("21 Dec 10:00:00", "C:\\FILES\\OLD\\OLDGAME.ZIP") + "\n" +
                dl_line("21 Dec 11:00:00", "C:\\FILES\\UTILS\\EDITOR.ZIP") + "\n"));
  dir.write("FILES/UTILS/FILES.BBS", dos(utils_listing));
  dir.write("FILES/OLD/FILES.BBS", dos(old_listing));
  dir.write("TALLIER.DAT", saved_status);
  dir.write("TALLIER.CFG", dos("AREAFILE C:\\MAX\\AREA.DAT\nEXCLUDEAREA Old files\n"
                               "TOPIGNOREFILE EDITOR.ZIP\nDLLOG C:\\MAX\\DOWNLOAD.LOG\n" +
                               extra_config));
}

// The listing after one clean run of the counted board.
const std::string utils_counted =
    "EDITOR.ZIP   <13> Full-screen text editor\n"
    "LORD.ZIP     <44> Legend of the Red Dragon\n";

// An unknown word anywhere stops the run before it reads a log or creates,
// changes or locks a file: every word is named, and the exit status is 1.
TEST(unknown_words, stop_the_run_before_anything_is_done) {
  const struct {
    std::vector<std::string> args;
    std::string config;  // added to the board's configuration
    std::string err;
  } cases[] = {
      {{"-noupdat"}, "", "* Unknown switch ignored: -noupdat\n"},
      {{"-strp"}, "", "* Unknown switch ignored: -strp\n"},
      {{"--dry-rnu", "C:\\LOG"}, "",
       "* Unknown switch ignored: --dry-rnu\n* Unknown switch ignored: C:\\LOG\n"},
      {{}, "EXCLUDAREA Utilities\n", "* Unknown keyword in TALLIER.CFG, line 5: EXCLUDAREA\n"},
      {{}, "DLOG C:\\MAX\\DL.LOG\n", "* Unknown keyword in TALLIER.CFG, line 5: DLOG\n"},
      {{}, "TOPIGNORLIST C:\\MAX\\IGNORE.LST\n",
       "* Unknown keyword in TALLIER.CFG, line 5: TOPIGNORLIST\n"},
      {{}, "STATUSFIL C:\\ELSEWHERE.DAT\n", "* Unknown keyword in TALLIER.CFG, line 5: STATUSFIL\n"},
      {{"-x"}, "NOBAKFILE\n",
       "* Unknown switch ignored: -x\n* Unknown keyword in TALLIER.CFG, line 5: NOBAKFILE\n"},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    write_counted_board(dir, c.config);
    const auto before = snapshot(dir);
    run_result r = run_tallier(dir.path(), c.args);
    EXPECT_EQ(r.exit_code, 1) << c.err;
    EXPECT_EQ(r.err, c.err + "* Nothing done: correct the words named above and run again.\n");
    EXPECT_FALSE(contains(r.out, "Processing")) << c.err;
    EXPECT_EQ(snapshot(dir), before) << c.err;
  }
}

// A switch that takes a value takes the next argument when it is given none
// and the next one is no switch: the run is the one of the value written
// without a blank.
TEST(value_switches, take_the_next_argument_as_their_value) {
  const struct {
    std::vector<std::string> apart, joined;
  } cases[] = {
      {{"-c", "BOARD.CFG"}, {"-cBOARD.CFG"}},
      {{"-l", "C:\\MAX\\MAX.LOG", "-a", "C:\\MAX\\AREA.DAT"}, {"-lC:\\MAX\\MAX.LOG", "-aC:\\MAX\\AREA.DAT"}},
      {{"-d", "FILES\\UTILS\\FILES.BBS", "-i", "14", "-o", "TOP.TXT"},
       {"-dFILES\\UTILS\\FILES.BBS", "-i14", "-oTOP.TXT"}},
  };
  for (const auto& c : cases) {
    scratch_dir apart, joined;
    for (const scratch_dir* dir : {&apart, &joined}) {
      write_counted_board(*dir);
      dir->write("BOARD.CFG", dos("AREAFILE C:\\MAX\\AREA.DAT\nTOPTITLE Named board\n"));
    }
    run_result a = run_tallier(apart.path(), c.apart);
    run_result j = run_tallier(joined.path(), c.joined);
    EXPECT_EQ(a.exit_code, 0) << c.joined.front() << "\n" << a.err;
    EXPECT_EQ(a.exit_code, j.exit_code) << c.joined.front();
    EXPECT_EQ(a.err, j.err) << c.joined.front();
    EXPECT_EQ(after_memory(a.out), after_memory(j.out)) << c.joined.front();
    EXPECT_EQ(snapshot(apart), snapshot(joined)) << c.joined.front();
  }
}

// Blanks and tabs after a path are no part of the name: the files are
// written under the names as they look in an editor.
TEST(path_values, lose_their_trailing_blanks_and_tabs) {
  scratch_dir dir;
  write_counted_board(dir);
  dir.write("TALLIER.CFG", dos("AREAFILE C:\\MAX\\AREA.DAT \t\nEXCLUDEAREA Old files  \n"
                               "TOPIGNOREFILE EDITOR.ZIP\t\nDLLOG C:\\MAX\\DOWNLOAD.LOG   \n"
                               "TOPANSI C:\\TOPLIST.ANS\t\nTOPOUTPUT C:\\TOPLIST.TXT \n"
                               "STATUSFILE C:\\TALLIER.DAT  \n"));
  run_result r = run_tallier(dir.path(), {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"FILES", "MAX", "TALLIER.CFG", "TALLIER.DAT", "TALLIER.LCK",
                                                  "TOPLIST.ANS", "TOPLIST.TXT"}));
  EXPECT_EQ(dir.list("MAX"), (std::vector<std::string>{"AREA.DAT", "DOWNLOAD.LOG", "MAX.LOG"}));
  EXPECT_EQ(dir.read("FILES/UTILS/FILES.BBS"), dos(utils_counted));
  EXPECT_EQ(dir.read("FILES/OLD/FILES.BBS"), dos(old_listing));
  EXPECT_FALSE(contains(dir.read("TOPLIST.TXT"), "EDITOR.ZIP"));
}

}  // namespace
}  // namespace e2e

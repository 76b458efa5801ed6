// The configuration file as the running program reads it: number ranges and
// their fallbacks, pieces of 511 characters, a last line without a newline.
#include <gtest/gtest.h>

#include "board.h"
#include "harness.h"

namespace e2e {
namespace {

// The title line of the top list a run wrote.
std::string top_title(const scratch_dir& dir) {
  const std::string top = dir.read("TOPLIST.TXT");
  const size_t start = top.find("\r\n") + 2;
  return top.substr(start, top.find("\r\n", start) - start);
}

TEST(config_file, insert_column_range) {
  struct row {
    std::string value;
    std::string line;  // the start-up line, or none
  } rows[] = {
      {"75", p("Insert at column           : 75\n")}, {"1", p("Insert at column           : 1\n")},
      {"76", ""}, {"0", ""}, {"-1", ""}, {"x", ""},
  };
  for (const row& x : rows) {
    scratch_dir dir;
    dir.write("TALLIER.CFG", dos("INSERTCOLUMN " + x.value + "\n"));
    run_result r = run_tallier(dir.path(), {"-nolog"});
    if (x.line.empty()) {
      EXPECT_EQ(r.out.find("Insert at column"), std::string::npos) << x.value;
    } else {
      EXPECT_TRUE(contains(r.out, x.line)) << x.value;
    }
  }
}

TEST(config_file, download_table_size_range) {
  // Two different files are downloaded: a table of one row is full after
  // the first, a table of the fallback size of 500 never is.
  struct row {
    std::string value;
    bool full;
  } rows[] = {{"1", true}, {"2", true}, {"3", false}, {"0", false}, {"10001", false}, {"-1", false}};
  for (const row& x : rows) {
    scratch_dir dir;
    dir.write("TALLIER.CFG", dos("MAXDLFILES " + x.value + "\n"));
    dir.write("MAX/MAX.LOG", dos(dl_line("05 Oct 09:41:07", "A.ZIP") + "\n" +
                                 dl_line("05 Oct 09:41:08", "B.ZIP") + "\n"));
    run_result r = run_tallier(dir.path(), {});
    const bool warned = r.err.find("* Warning!  Download file maximum hit") != std::string::npos;
    EXPECT_EQ(warned, x.full) << x.value;
  }
}

TEST(config_file, top_list_size_range) {
  struct row {
    std::string value;
    bool not_enough;  // one file offered: rows are left empty
  } rows[] = {{"1", false}, {"2", true}, {"5000", true}, {"0", true}, {"5001", true}};
  for (const row& x : rows) {
    board b;
    b.config("TOPFILES " + x.value + "\n");
    b.dir.write("FILES.BBS", dos("EDITOR.ZIP   <4> Full-screen text editor\n"));
    b.run({"-dFILES.BBS"});
    const std::string top = b.dir.read("TOPLIST.TXT");
    EXPECT_TRUE(contains(top, "  1. <0004> EDITOR.ZIP    (Area: FILES.BBS)\r\n")) << x.value;
    EXPECT_EQ(top.find("There are not enough") != std::string::npos, x.not_enough) << x.value;
  }
}

TEST(config_file, pieces_of_511_and_a_last_line_without_newline) {
  struct row {
    const char* why;
    std::string text;
    std::string title;
  } rows[] = {
      {"a 600-character line is one line: its last 89 characters are no line of their own",
       std::string(511, 'x') + "TOPTITLE Tail of a long line" + std::string(89 - 28, ' ') + "\r\n",
       "Top Downloads"},
      {"the line after a long one reads normally",
       std::string(600, 'y') + "\r\nTOPTITLE Next line\r\n", "Next line"},
      {"a line of 510 characters is read whole", "TOPTITLE " + std::string(501, 'z') + "\r\n",
       std::string(79, 'z')},
      {"a last line without a newline has no effect", "TOPTITLE First\r\nTOPTITLE Last", "First"},
      {"a comment", "TOPTITLE First\r\n  ; TOPTITLE Comment\r\n", "First"},
      {"a semicolon later on belongs to the value", "TOPTITLE Best ; of all\r\n", "Best ; of all"},
  };
  for (const row& x : rows) {
    scratch_dir dir;
    dir.write("TALLIER.CFG", x.text);
    run_result r = run_tallier(dir.path(), {"-nolog"});
    EXPECT_EQ(r.exit_code, 0) << x.why;
    EXPECT_EQ(top_title(dir), x.title) << x.why;
  }
}

// A typo in the configuration is named with its file and line, with every
// other one; the run then ends with exit status 1 before it does anything.
TEST(config_file, unknown_keywords_are_named_and_the_run_ends_with_1) {
  scratch_dir typo;
  typo.write("BOARD.CFG", "NOLASTDATE\r\n"
                          "NOBAKFILE\r\n"       // line 2, CR LF
                          "\t  excludeare Old files\n"  // line 3, LF alone
                          "; NOSUCHKEY in a comment\r\n"
                          "; a comment longer than a piece " + std::string(600, 'x') + " NOSUCH\r\n"
                          "\r\n"
                          "TOPTITLE Kept\r\n"
                          "TOPIGNOREFILE ALLFILES.*\r\n"
                          "TOPANSIX\r\n");     // line 9
  run_result r = run_tallier(typo.path(), {"-nolog", "-cBOARD.CFG"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "* Unknown keyword in BOARD.CFG, line 2: NOBAKFILE\n"
            "* Unknown keyword in BOARD.CFG, line 3: excludeare\n"
            "* Unknown keyword in BOARD.CFG, line 9: TOPANSIX\n"
            "* Nothing done: correct the words named above and run again.\n");
  EXPECT_EQ(typo.list(), std::vector<std::string>{"BOARD.CFG"});
}

}  // namespace
}  // namespace e2e

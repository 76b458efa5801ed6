// The top list as the board's web page (TOPHTML), with the chart of the
// download log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "board.h"

namespace {

using e2e::contains;
using e2e::dl_line;
using e2e::dos;
using e2e::p;
using e2e::run_result;
using e2e::scratch_dir;

std::string expected_page(const std::string& name) {
  std::ifstream in(std::string(TALLIER_TEST_PAGES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One area whose descriptions hold markup and code page 437 letters; a
// download log of the days before, one line of it cut; this run counts two
// downloads of the day of the run (22 December) and one of the day before.
void page_board(const scratch_dir& dir, const std::string& config) {
  e2e::write_one_area_board(
      dir,
      dl_line("21 Dec 23:59:59", "C:\\FILES\\EDITOR.ZIP") + "\n" +
          dl_line("22 Dec 00:00:00", "C:\\FILES\\EDITOR.ZIP") + "\n" +
          dl_line("22 Dec 09:30:00", "C:\\FILES\\EVIL.ZIP") + "\n",
      "EDITOR.ZIP  <40> Caf\x82 editor: \xC9\xCD\xBB boxes & \"quotes\"\n"
      "EVIL.ZIP  <3> <script>alert('owned')</script>\n"
      "TABS.ZIP  <2> tab\there\n");
  dir.write("TALLIER.CFG", dos("AREAFILE C:\\MAX\\AREA.DAT\nDLLOG C:\\MAX\\TALLIER.LOG\nTOPHTML C:\\WWW\\TOP.HTM\nTOPHTMLDAYS 7\n"
                               "TOPTITLE Top <Downloads> & more\nTOPFILES 4\n" + config));
  dir.write("TALLIER.DAT", e2e::status_text("11 21 126", "0 0 0", "0 0 0", "0 0 0"));
  dir.write("MAX/TALLIER.LOG", dos("2026-12-14 10:00:00  EDITOR.ZIP    \\MAX\\MAX.LOG\n"
                                   "2026-12-15 10:00:00  OLD.ZIP       \\MAX\\MAX.LOG\n"
                                   "2026-12-16 10:00:00  TABS.ZIP      \\MAX\\MAX.LOG\n"
                                   "2026-12-18 10:00:00  EDITOR.ZIP    \\MAX\\MAX.LOG\n"
                                   "2026-12-18 11:00:00  TABS.ZIP      \\MAX\\MAX.LOG\n"
                                   "2026-12-20 10:0\n"
                                   "2026-12-20 10:00:00  TABS.ZIP      \\MAX\\MAX.LOG\n"));
  dir.write("WWW/TOP.HTM", "the page of the night before\r\n");
}

// The page of a run that keeps its counts: the chart holds the log's days
// and the run's own downloads, which the log gets in the same commit.
TEST(top_page, page_of_a_board_with_a_download_log) {
  scratch_dir dir;
  page_board(dir, "");
  const run_result r = e2e::run_tallier(dir.path(), {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(contains(r.out, p("Writing topfiles list : TOPLIST.TXT\n") +
                                  p("Writing HTML top list : C:\\WWW\\TOP.HTM\n") +
                                  p("Writing status file   : TALLIER.DAT\n")));
  const std::string page = dir.read("WWW/TOP.HTM");
  EXPECT_EQ(page, expected_page("download_log.htm"));
  // What an uploader wrote shows as text.
  EXPECT_TRUE(contains(page, "&lt;script&gt;alert(&#39;owned&#39;)&lt;/script&gt;"));
  EXPECT_FALSE(contains(page, "<script"));
  EXPECT_EQ(dir.list("WWW"), std::vector<std::string>{"TOP.HTM"});
}

// The page follows the top lists in every mode that writes them, and a dry
// run writes none; its chart needs a download log, and a page that cannot
// be written is reported as the other top lists are. A case that expects
// nothing in the page expects the old one to stay.
TEST(top_page, modes_and_failures) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string config;
    int exit_code;
    std::string err;
    std::vector<std::string> in_page;
    std::vector<std::string> not_in_page;
  } cases[] = {
      {"test mode: the log as it is",
       {"-t"},
       "",
       0,
       "",
       {"<title>Tue 22 Dec 2026: 0 downloads</title>", "<title>Sun 20 Dec 2026: 1 download</title>",
        "<td class=\"name\">TABS.ZIP</td>"},
       {}},
      {"no update",
       {"-noupdate"},
       "",
       0,
       "",
       {"<td class=\"count\">42</td>", "<title>Tue 22 Dec 2026: 0 downloads</title>"},
       {}},
      {"no download log",
       {},
       "DLLOG\n",
       0,
       "",
       {"<td class=\"name\">EDITOR.ZIP</td>"},
       {"<svg", "seven days"}},
      {"area and description not shown",
       {},
       "TOPDONTSHOWAREA\nTOPDONTSHOWDES\n",
       0,
       "",
       {"<th scope=\"col\">File</th></tr>", "<td class=\"name\">EVIL.ZIP</td></tr>"},
       {"Area", "class=\"desc\"", "script"}},
      {"dry run", {"--dry-run"}, "", 0, "", {}, {}},
      {"a path that cannot be written",
       {},
       "TOPHTML C:\\NODIR\\TOP.HTM\n",
       2,
       "* Unable to open: C:\\NODIR\\TOP.HTM for output!\n",
       {},
       {}},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    page_board(dir, c.config);
    const std::string log_before = dir.read("MAX/TALLIER.LOG");
    const run_result r = e2e::run_tallier(dir.path(), c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what;
    EXPECT_TRUE(r.err.rfind(c.err, 0) == 0) << c.what << ": " << r.err;
    if (!c.args.empty()) {
      EXPECT_EQ(dir.read("MAX/TALLIER.LOG"), log_before) << c.what;
    }
    if (c.in_page.empty()) {
      EXPECT_EQ(dir.read("WWW/TOP.HTM"), "the page of the night before\r\n") << c.what;
      EXPECT_FALSE(dir.exists("NODIR")) << c.what;
      EXPECT_TRUE(contains(r.out, p("End of processing.\n"))) << c.what;
      continue;
    }
    const std::string page = dir.read("WWW/TOP.HTM");
    for (const std::string& part : c.in_page) EXPECT_TRUE(contains(page, part)) << c.what;
    for (const std::string& part : c.not_in_page) EXPECT_FALSE(contains(page, part)) << c.what;
  }
}

}  // namespace

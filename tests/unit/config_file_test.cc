// The keyword configuration file: keywords, values, ranges and the count format.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "console_capture.h"
#include "run/config_file.h"
#include "worked_examples.h"
#include "working_directory.h"

namespace tallier {
namespace {

namespace fs = std::filesystem;

// Writes small configuration texts to a scratch file, runs read_config on them and checks the
// settings, the outcome and the console text that come back. Each call of read() replaces the same
// file and starts from fresh settings, so one case can't leak into the next through them. The
// capture and the stored outcome live as long as the test: console text adds up over several
// reads, while read_ holds only the latest result. A test that compares console text case by case
// therefore needs a capture of its own.
class config_test : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two test processes running at once out of each other's directory, which
    // matters because TearDown removes the whole tree.
    dir_ = fs::temp_directory_path() / ("tallier-cfg-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Reads a configuration file of the given bytes into fresh settings.
  settings read(const std::string& bytes, bool config_named = false) {
    // The path goes into the messages of read_config, so tests that compare those messages build
    // the same string.
    const std::string path = (dir_ / "TALLIER.CFG").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // read_config opens the file. Binary mode writes CR LF and bare LF just as the case gives
    // them.
    std::ofstream(path, std::ios::binary) << bytes;
    settings s;
    s.config_named = config_named;
    // The settings are the return value, so the outcome is kept in the fixture for tests that look
    // at it.
    read_ = read_config(env::system(), capture_.con(), path, s);
    return s;
  }

  fs::path dir_;
  console_capture capture_;
  // Starts as fatal, so a check for done or went_on can pass only after read() has stored a
  // result.
  outcome read_ = outcome::fatal;
};

// Each row is one line read on its own into fresh settings, with a predicate for the result.
// Several rows fix lengths: 100 characters of LOGFILE are cut to 79, 13 of SEARCHOPEN to 10, and
// OPENBRACKET keeps one. The last row fixes an order: 78 letters, two blanks and an x are first
// cut to 79 characters, which leaves one blank at the end, and only then trimmed to 78. TOPTITLE
// is cut too, but keeps its trailing blank.
TEST_F(config_test, every_keyword_sets_its_setting) {
  struct row {
    std::string line;
    // A predicate rather than an expected value, because the rows look at fields of different
    // types and some at two fields at once, such as AREAFILE, which also turns on walk_area_file.
    std::function<bool(const settings&)> holds;
  } rows[] = {
      {"LOGFILE C:\\MAX\\MAX.LOG ; user log", [](auto& s) { return s.user_log == "C:\\MAX\\MAX.LOG ; user log"; }},
      {"logfile a.log  ", [](auto& s) { return s.user_log == "a.log"; }},
      {"TopOutput T.TXT", [](auto& s) { return s.top_report == "T.TXT"; }},
      {"AREAFILE X.DAT", [](auto& s) { return s.area_file == "X.DAT" && s.walk_area_file; }},
      {"IGNOREAREA Uploads", [](auto& s) { return s.top_ignored == std::vector<std::string>{"Uploads"}; }},
      {"EXCLUDEAREA Old files", [](auto& s) { return s.excluded == std::vector<std::string>{"Old files"}; }},
      {"INCLUDEAREA F.BBS", [](auto& s) { return s.included.size() == 1 && !s.listings_named(); }},
      {"MAILERFILE M.LOG", [](auto& s) { return s.mailer_log == "M.LOG"; }},
      {"MAILERTYPE binkley", [](auto& s) { return s.mailer == mailer_type::binkley; }},
      {"MAILERTYPE FD", [](auto& s) { return s.mailer == mailer_type::frontdoor; }},
      {"MAILERTYPE DBRIDGE", [](auto& s) { return s.mailer == mailer_type::dbridge; }},
      {"MAILERTYPE D'Bridge", [](auto& s) { return s.mailer == mailer_type::dbridge; }},
      {"STATUSFILE S.DAT", [](auto& s) { return s.status_file == "S.DAT"; }},
      {"NODATES", [](auto& s) { return !s.skip_file_dates; }},
      {"IGNOREEMBEDDEDCOMMANDS", [](auto& s) { return !s.honour_directives; }},
      {"NOUPDATE", [](auto& s) { return s.no_update; }},
      {"IGNOREMAILERFILES", [](auto& s) { return s.skip_mailer_files; }},
      {"NOBAKFILES whatever follows", [](auto& s) { return s.delete_backups; }},
      {"TOPDONTSHOWAREA", [](auto& s) { return !s.top_shows_area; }},
      {"TOPDONTSHOWDES", [](auto& s) { return !s.top_shows_description; }},
      {"TESTMODE", [](auto& s) { return s.test_mode; }},
      {"NOLASTDATE", [](auto& s) { return s.ignore_saved_times; }},
      {"TOPTITLE  Most wanted ", [](auto& s) { return s.top_title == "Most wanted "; }},
      {"SEARCHOPEN ([{<123456789", [](auto& s) { return s.search_open == "([{<123456"; }},
      {"SEARCHCLOSE )", [](auto& s) { return s.search_close == ")"; }},
      {"OPENBRACKET [[", [](auto& s) { return s.open_bracket == "["; }},
      {"OPENBRACKET", [](auto& s) { return s.open_bracket.empty(); }},
      {"CLOSEBRACKET ]", [](auto& s) { return s.close_bracket == "] "; }},
      {"CLOSEBRACKET", [](auto& s) { return s.close_bracket.empty(); }},
      {"LEADINGZEROS", [](auto& s) { return s.count_form == count_format{0, true}; }},
      {"TOPHTML C:\\WWW\\TOP.HTM", [](auto& s) { return s.top_html == "C:\\WWW\\TOP.HTM"; }},
      {"TOPHTMLDAYS 90", [](auto& s) { return s.top_html_days == 90; }},
      {"  \tLOGFILE indented", [](auto& s) { return s.user_log == "indented"; }},
      {"; LOGFILE commented", [](auto& s) { return s.user_log == "\\MAX\\MAX.LOG"; }},
      {"UNKNOWN x", [](auto& s) { return s.user_log == "\\MAX\\MAX.LOG"; }},
      {"LOGFILEX y", [](auto& s) { return s.user_log == "\\MAX\\MAX.LOG"; }},
      {"LOGFILE " + std::string(100, 'p'), [](auto& s) { return s.user_log == std::string(79, 'p'); }},
      // Blanks and tabs after a path or an area name are no part of it.
      {"LOGFILE X.LOG \t ", [](auto& s) { return s.user_log == "X.LOG"; }},
      {"TOPOUTPUT T.TXT\t", [](auto& s) { return s.top_report == "T.TXT"; }},
      {"AREAFILE A.DAT ", [](auto& s) { return s.area_file == "A.DAT"; }},
      {"MAILERFILE M.LOG  ", [](auto& s) { return s.mailer_log == "M.LOG"; }},
      {"STATUSFILE S.DAT\t\t", [](auto& s) { return s.status_file == "S.DAT"; }},
      {"TOPANSI T.ANS\t", [](auto& s) { return s.top_ansi == "T.ANS"; }},
      {"DLLOG D.LOG   ", [](auto& s) { return s.download_log == "D.LOG"; }},
      {"TOPIGNORELIST L.LST ", [](auto& s) { return s.top_ignore_lists == std::vector<std::string>{"L.LST"}; }},
      {"TOPIGNOREFILE *.GIF\t", [](auto& s) { return s.top_ignored_names == std::vector<std::string>{"*.GIF"}; }},
      {"INCLUDEAREA C:\\CD\\FILES.BBS ", [](auto& s) { return s.included == std::vector<std::string>{"C:\\CD\\FILES.BBS"}; }},
      {"EXCLUDEAREA Old files \t", [](auto& s) { return s.excluded == std::vector<std::string>{"Old files"}; }},
      {"IGNOREAREA Nodelists  ", [](auto& s) { return s.top_ignored == std::vector<std::string>{"Nodelists"}; }},
      {"LOGFILE " + std::string(78, 'p') + "  x", [](auto& s) { return s.user_log == std::string(78, 'p'); }},
  };
  for (const row& r : rows) {
    // The line end is added here because a line without a newline has no effect. With CR LF, a
    // carriage return left on a value would also fail the exact comparisons.
    settings s = read(r.line + "\r\n");
    // The predicate yields only true or false, so the line is printed to tell which row failed.
    EXPECT_TRUE(r.holds(s)) << r.line;
  }
}

// The rows give the accepted ranges as 1 to 10000, 1 to 5000, 0 to 75 and 1 to 5, with fallbacks
// of 500, 10, 0 and 1. Digits after which other text follows still count, so 42abc reads as 42,
// and a number too long for an integer ends at the fallback.
TEST_F(config_test, number_ranges_and_fallbacks) {
  struct row {
    const char* text;
    // The digits are 0 where no COUNTDIGITS line is present, but 1 after one that can't be used:
    // with "COUNTDIGITS x" the setting stays 0, and the range check then turns that 0 into 1.
    int max_downloads, top, column, digits;
  } rows[] = {
      {"MAXDLFILES 10000\nTOPFILES 5000\nINSERTCOLUMN 75\nCOUNTDIGITS 5\n", 10000, 5000, 75, 5},
      {"MAXDLFILES 0\nTOPFILES 0\nINSERTCOLUMN 0\nCOUNTDIGITS 0\n", 500, 10, 0, 1},
      {"MAXDLFILES 10001\nTOPFILES 5001\nINSERTCOLUMN 76\nCOUNTDIGITS 6\n", 500, 10, 0, 1},
      {"MAXDLFILES -3\nTOPFILES 99999999999999999999\nINSERTCOLUMN -1\nCOUNTDIGITS -2\n", 500, 10, 0, 1},
      {"MAXDLFILES 1\nTOPFILES 1\nINSERTCOLUMN 1\nCOUNTDIGITS 1\n", 1, 1, 1, 1},
      {"MAXDLFILES 42abc\nTOPFILES +7\nINSERTCOLUMN  12 \nCOUNTDIGITS 3x\n", 42, 7, 12, 3},
      // A value that cannot be read keeps the setting, which is then range checked.
      {"MAXDLFILES 20\nMAXDLFILES x\nTOPFILES\nINSERTCOLUMN 9\nINSERTCOLUMN -\n", 20, 10, 9, 0},
      {"COUNTDIGITS x\n", 500, 10, 0, 1},
  };
  for (const row& r : rows) {
    std::string text = r.text;
    settings s = read(text);
    EXPECT_EQ(s.max_downloads, r.max_downloads) << text;
    EXPECT_EQ(s.top_size, r.top) << text;
    EXPECT_EQ(s.insert_column, r.column) << text;
    EXPECT_EQ(s.count_form.digits, r.digits) << text;
  }
}

// The days of the web page's chart: out of range, the default and a line
// that says so; a value that cannot be read keeps the setting, as for every
// number.
TEST_F(config_test, chart_days_range) {
  const struct {
    const char* text;
    int days;
    // The whole error text of the row, so an empty string demands that nothing was reported.
    const char* err;
  } rows[] = {
      {"", 30, ""},
      {"TOPHTMLDAYS 1\n", 1, ""},
      {"TOPHTMLDAYS 366\n", 366, ""},
      {"TOPHTMLDAYS 7 days\n", 7, ""},
      {"TOPHTMLDAYS 14\nTOPHTMLDAYS x\n", 14, ""},
      {"TOPHTMLDAYS 0\n", 30, "* TOPHTMLDAYS 0 is out of range (1 to 366): the page shows 30 days\n"},
      {"TOPHTMLDAYS 367\n", 30, "* TOPHTMLDAYS 367 is out of range (1 to 366): the page shows 30 days\n"},
      {"TOPHTMLDAYS 12\nTOPHTMLDAYS -5\n", 30,
       "* TOPHTMLDAYS -5 is out of range (1 to 366): the page shows 30 days\n"},
  };
  for (const auto& r : rows) {
    // A fresh capture for each row, since the text is compared in full and the fixture's capture
    // would still hold the messages of earlier rows. That is why the file is written here and not
    // through read().
    console_capture capture;
    const std::string path = (dir_ / "TALLIER.CFG").string();
    std::ofstream(path, std::ios::binary) << r.text;
    settings s;
    read_config(env::system(), capture.con(), path, s);
    // An out of range value doesn't fall back to an earlier good one: 12 followed by -5 gives 30,
    // not 12.
    EXPECT_EQ(s.top_html_days, r.days) << r.text;
    EXPECT_EQ(capture.err(), r.err) << r.text;
  }
}

TEST_F(config_test, count_format_for_every_combination) {
  // Either order of the two keywords gives the same format.
  for (const worked::count_format_row& row : worked::count_formats) {
    // Braces reject a narrowing conversion, so the digits are converted explicitly.
    const count_format want{static_cast<uint8_t>(row.digits), row.zero_fill};
    EXPECT_EQ(read(row.config).count_form, want) << row.config;
  }
}

TEST_F(config_test, lines_are_read_in_pieces_of_511) {
  // A 600-character line is dropped whole: its last 89 characters, a
  // keyword line in shape, are no line of their own; the next line reads
  // normally.
  std::string tail = "TOPTITLE " + std::string(80, 'x');  // 89 characters
  // The 511 y's fill the first piece exactly, so the second piece begins at TOPTITLE. A reader
  // that took each piece for a line would set the title to x's.
  std::string text = std::string(511, 'y') + tail + "\r\nLOGFILE NEXT.LOG\r\n";
  settings s = read(text);
  EXPECT_EQ(s.top_title, "Top Downloads");
  EXPECT_EQ(s.user_log, "NEXT.LOG");

  // A piece holds 511 characters with the newline: a line of 510 characters
  // is read whole, one of 511 loses its newline to the next piece and is dropped.
  EXPECT_EQ(read("TOPTITLE " + std::string(501, 'z') + "\n").top_title, std::string(79, 'z'));
  // The keyword and its blank take 9 characters, so 502 more make 511 and leave no room for the
  // newline.
  EXPECT_EQ(read("TOPTITLE " + std::string(502, 'z') + "\n").top_title, "Top Downloads");

  // A last line without a newline has no effect.
  settings last = read("LOGFILE A.LOG\nTOPTITLE dropped");
  // The first line still counts, which shows that only the unfinished line is dropped and not the
  // whole file.
  EXPECT_EQ(last.user_log, "A.LOG");
  EXPECT_EQ(last.top_title, "Top Downloads");
}

TEST_F(config_test, list_keywords_hold_fifty_entries) {
  std::string text;
  // One entry more than a list holds, with the three keywords interleaved: 153 lines in all, so a
  // limit shared between the lists would show up as shorter ones.
  for (int i = 0; i < 51; ++i) {
    text += "IGNOREAREA T" + std::to_string(i) + "\nEXCLUDEAREA E" + std::to_string(i) +
            "\nINCLUDEAREA I" + std::to_string(i) + "\n";
  }
  settings s = read(text);
  EXPECT_EQ(s.top_ignored.size(), 50u);
  EXPECT_EQ(s.excluded.size(), 50u);
  EXPECT_EQ(s.included.size(), 50u);
  // I49 is the fiftieth entry, so the list keeps the first fifty and ignores the next, rather than
  // pushing out the oldest.
  EXPECT_EQ(s.included.back(), "I49");
}

// The mailer names in any letter case; every other value is a word the run
// does not know, named with its line, and the reading goes on past it.
TEST_F(config_test, mailer_names) {
  const struct {
    std::string value;
    mailer_type mailer;
  } known[] = {{"fd", mailer_type::frontdoor},     {"Binkley", mailer_type::binkley},
               {"dbridge", mailer_type::dbridge},  {"d'bridge", mailer_type::dbridge},
               {"None", mailer_type::none}};
  for (const auto& k : known) {
    // BINKLEY is set first so that the second line has to change something. Without it the None
    // case would pass even if the word were ignored, because none is also the default.
    settings s = read("MAILERTYPE BINKLEY\nMAILERTYPE " + k.value + "\n");
    EXPECT_EQ(s.mailer, k.mailer) << k.value;
    EXPECT_EQ(read_, outcome::done) << k.value;
  }
  // Checked before the next read, because the capture keeps adding up and the comparison below
  // expects only the messages of that read.
  EXPECT_EQ(capture_.err(), "");
  // "FD " is unknown because of its trailing blank: this value isn't trimmed, unlike paths and
  // area names.
  settings s = read("MAILERTYPE Binkly\nMAILERTYPE FD \nMAILERTYPE\nMAILERTYPE Frontdoor\n");
  EXPECT_EQ(s.mailer, mailer_type::none);
  EXPECT_EQ(read_, outcome::went_on);
  std::string path = (dir_ / "TALLIER.CFG").string();
  std::string lines;
  // In the order of the lines read above, since the index plus one is the line number expected in
  // the message.
  const char* unknown[] = {"Binkly", "FD ", "", "Frontdoor"};
  for (size_t i = 0; i < std::size(unknown); ++i) {
    lines += "* Unknown MAILERTYPE value in " + path + ", line " + std::to_string(i + 1) + ": '" +
             unknown[i] + "' (known: FD, BINKLEY, DBRIDGE, D'BRIDGE, NONE)\n";
  }
  EXPECT_EQ(capture_.err(), lines);
  EXPECT_EQ(capture_.out().find("MailerType"), std::string::npos);
}

TEST_F(config_test, missing_file) {
  // NO_SUCH.CFG is a relative name, so the scratch directory keeps a file of that name elsewhere
  // from being found. The object is local and is destroyed before TearDown removes the directory.
  const working_directory in_scratch(dir_);
  settings s;
  // A missing file is no failure unless config_named is set. Both calls write to the same capture,
  // so the texts compared below cover the two together.
  EXPECT_EQ(read_config(env::system(), capture_.con(), "NO_SUCH.CFG", s), outcome::done);
  s.config_named = true;
  EXPECT_EQ(read_config(env::system(), capture_.con(), "NO_SUCH.CFG", s), outcome::fatal);
  // Only the line of the named file, which ends the run, goes to standard
  // error, with the reason.
  EXPECT_EQ(capture_.out(), "* Config file not found: NO_SUCH.CFG\n");
  EXPECT_EQ(capture_.err(), "* Config file not found: NO_SUCH.CFG\n  NO_SUCH.CFG: No such file or directory\n"
                            "* Error opening Config File: 'NO_SUCH.CFG'!  Terminating.\n");
}

TEST(get_arg, value_after_keyword_and_white_space) {
  // White space before the value is skipped, but the blank after it stays. Trimming is thus a
  // matter for the individual keyword, which lets TOPTITLE keep a blank that LOGFILE loses.
  EXPECT_EQ(keyword_value("LOGFILE \t X.LOG "), "X.LOG ");
  EXPECT_EQ(keyword_value("NOBAK"), "");
  EXPECT_EQ(keyword_value("TOPTITLE   "), "");
}

}  // namespace
}  // namespace tallier

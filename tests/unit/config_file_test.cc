// The keyword configuration file: keywords, values, ranges and the count format.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "console_capture.h"
#include "run/config_file.h"

namespace tallier {
namespace {

namespace fs = std::filesystem;

class config_test : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tallier-cfg-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Reads a configuration file of the given bytes into fresh settings.
  settings read(const std::string& bytes, bool useconfig = false) {
    const std::string path = (dir_ / "TALLIER.CFG").string();
    std::ofstream(path, std::ios::binary) << bytes;
    settings s;
    s.cfg.useconfig = useconfig;
    ok_ = read_config(env::system(), capture_.con(), path, s);
    return s;
  }

  fs::path dir_;
  console_capture capture_;
  bool ok_ = false;
};

TEST_F(config_test, every_keyword_sets_its_setting) {
  struct row {
    std::string line;
    std::function<bool(const settings&)> holds;
  } rows[] = {
      {"LOGFILE C:\\MAX\\MAX.LOG ; user log", [](auto& s) { return s.cfg.logfilename == "C:\\MAX\\MAX.LOG ; user log"; }},
      {"logfile a.log  ", [](auto& s) { return s.cfg.logfilename == "a.log  "; }},
      {"TopOutput T.TXT", [](auto& s) { return s.cfg.topoutput == "T.TXT"; }},
      {"AREAFILE X.DAT", [](auto& s) { return s.cfg.areadat == "X.DAT" && s.cfg.parsearea; }},
      {"IGNOREAREA Uploads", [](auto& s) { return s.ignore.toparea == std::vector<std::string>{"Uploads"}; }},
      {"EXCLUDEAREA Old files", [](auto& s) { return s.ignore.filearea == std::vector<std::string>{"Old files"}; }},
      {"INCLUDEAREA F.BBS", [](auto& s) { return s.ignore.updatearea.size() == 1 && !s.cfg.do1file; }},
      {"MAILERFILE M.LOG", [](auto& s) { return s.cfg.mailerlogfilename == "M.LOG"; }},
      {"MAILERTYPE binkley", [](auto& s) { return s.cfg.mailertype == 2; }},
      {"MAILERTYPE FD", [](auto& s) { return s.cfg.mailertype == 1; }},
      {"MAILERTYPE DBRIDGE", [](auto& s) { return s.cfg.mailertype == 3; }},
      {"MAILERTYPE D'Bridge", [](auto& s) { return s.cfg.mailertype == 3; }},
      {"STATUSFILE S.DAT", [](auto& s) { return s.cfg.statusfile == "S.DAT"; }},
      {"NODATES", [](auto& s) { return !s.cfg.skipfiledates; }},
      {"IGNOREEMBEDDEDCOMMANDS", [](auto& s) { return !s.cfg.maxdirectives; }},
      {"NOUPDATE", [](auto& s) { return s.cfg.noupdate; }},
      {"IGNOREMAILERFILES", [](auto& s) { return s.cfg.ignoremailerfiles; }},
      {"NOBAKFILES whatever follows", [](auto& s) { return s.cfg.nobak; }},
      {"TOPDONTSHOWAREA", [](auto& s) { return !s.cfg.topshowarea; }},
      {"TOPDONTSHOWDES", [](auto& s) { return !s.cfg.topshowdes; }},
      {"TESTMODE", [](auto& s) { return s.cfg.nochange; }},
      {"NOLASTDATE", [](auto& s) { return s.nolastdate; }},
      {"TOPTITLE  Most wanted ", [](auto& s) { return s.cfg.toptitle == "Most wanted "; }},
      {"SEARCHOPEN ([{<123456789", [](auto& s) { return s.cfg.searchopen == "([{<123456"; }},
      {"SEARCHCLOSE )", [](auto& s) { return s.cfg.searchclose == ")"; }},
      {"OPENBRACKET [[", [](auto& s) { return s.cfg.openbracket == "["; }},
      {"OPENBRACKET", [](auto& s) { return s.cfg.openbracket.empty(); }},
      {"CLOSEBRACKET ]", [](auto& s) { return s.cfg.closebracket == "] "; }},
      {"CLOSEBRACKET", [](auto& s) { return s.cfg.closebracket.empty(); }},
      {"LEADINGZEROS", [](auto& s) { return s.cfg.leadingzeros && s.cfg.dlformat == "%0d"; }},
      {"  \tLOGFILE indented", [](auto& s) { return s.cfg.logfilename == "indented"; }},
      {"; LOGFILE commented", [](auto& s) { return s.cfg.logfilename == "\\MAX\\MAX.LOG"; }},
      {"UNKNOWN x", [](auto& s) { return s.cfg.logfilename == "\\MAX\\MAX.LOG"; }},
      {"LOGFILEX y", [](auto& s) { return s.cfg.logfilename == "\\MAX\\MAX.LOG"; }},
      {"LOGFILE " + std::string(100, 'p'), [](auto& s) { return s.cfg.logfilename == std::string(79, 'p'); }},
  };
  for (const row& r : rows) {
    settings s = read(r.line + "\r\n");
    EXPECT_TRUE(r.holds(s)) << r.line;
  }
}

TEST_F(config_test, number_ranges_and_fallbacks) {
  struct row {
    const char* text;
    int maxfiles, topfiles, column, digits;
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
    EXPECT_EQ(s.cfg.maxfiles, r.maxfiles) << text;
    EXPECT_EQ(s.cfg.maxtopfiles, r.topfiles) << text;
    EXPECT_EQ(s.cfg.insert_override, r.column) << text;
    EXPECT_EQ(s.cfg.countdigits, r.digits) << text;
  }
}

TEST_F(config_test, count_format_for_every_combination) {
  for (int digits = 0; digits <= 5; ++digits) {
    for (bool zeros : {false, true}) {
      std::string text = zeros ? "LEADINGZEROS\n" : "";
      if (digits > 0) text += "COUNTDIGITS " + std::to_string(digits) + "\n";
      std::string want = std::string(zeros ? "%0" : "%") + (digits >= 2 ? std::to_string(digits) : "") + "d";
      EXPECT_EQ(read(text).cfg.dlformat, want) << text;
      // The order of the two keywords does not matter.
      if (digits > 0 && zeros) {
        EXPECT_EQ(read("COUNTDIGITS " + std::to_string(digits) + "\nLEADINGZEROS\n").cfg.dlformat, want);
      }
    }
  }
}

TEST_F(config_test, lines_are_read_in_pieces_of_511) {
  // A 600-character line is dropped whole: its last 89 characters, a
  // keyword line in shape, are no line of their own; the next line reads
  // normally.
  std::string tail = "TOPTITLE " + std::string(80, 'x');  // 89 characters
  std::string text = std::string(511, 'y') + tail + "\r\nLOGFILE NEXT.LOG\r\n";
  settings s = read(text);
  EXPECT_EQ(s.cfg.toptitle, "Top Downloads");
  EXPECT_EQ(s.cfg.logfilename, "NEXT.LOG");

  // A piece holds 511 characters with the newline: a line of 510 characters
  // is read whole, one of 511 loses its newline to the next piece and is dropped.
  EXPECT_EQ(read("TOPTITLE " + std::string(501, 'z') + "\n").cfg.toptitle, std::string(79, 'z'));
  EXPECT_EQ(read("TOPTITLE " + std::string(502, 'z') + "\n").cfg.toptitle, "Top Downloads");

  // A last line without a newline has no effect.
  settings last = read("LOGFILE A.LOG\nTOPTITLE dropped");
  EXPECT_EQ(last.cfg.logfilename, "A.LOG");
  EXPECT_EQ(last.cfg.toptitle, "Top Downloads");
}

TEST_F(config_test, list_keywords_hold_fifty_entries) {
  std::string text;
  for (int i = 0; i < 51; ++i) {
    text += "IGNOREAREA T" + std::to_string(i) + "\nEXCLUDEAREA E" + std::to_string(i) +
            "\nINCLUDEAREA I" + std::to_string(i) + "\n";
  }
  settings s = read(text);
  EXPECT_EQ(s.ignore.toparea.size(), 50u);
  EXPECT_EQ(s.ignore.filearea.size(), 50u);
  EXPECT_EQ(s.ignore.updatearea.size(), 50u);
  EXPECT_EQ(s.ignore.updatearea.back(), "I49");
}

TEST_F(config_test, messages) {
  settings s = read("MAILERTYPE Frontdoor\nMAILERTYPE FD \nMAILERTYPE\n");
  EXPECT_EQ(s.cfg.mailertype, 0);
  EXPECT_TRUE(ok_);
  std::string path = (dir_ / "TALLIER.CFG").string();
  EXPECT_EQ(capture_.out(), "\xFE Reading Config File           : " + path +
                                "\n* Invalid \"MailerType\" directive in CFG: FRONTDOOR\n"
                                "* Invalid \"MailerType\" directive in CFG: FD \n"
                                "* Invalid \"MailerType\" directive in CFG: \n");
}

TEST_F(config_test, empty_file_rebuilds_the_format) {
  settings s;
  s.cfg.dlformat = "stale";
  std::ofstream((dir_ / "E.CFG").string()) << "";
  EXPECT_TRUE(read_config(env::system(), capture_.con(), (dir_ / "E.CFG").string(), s));
  EXPECT_EQ(s.cfg.dlformat, "%d");
}

TEST_F(config_test, missing_file) {
  settings s;
  EXPECT_TRUE(read_config(env::system(), capture_.con(), "NO_SUCH.CFG", s));
  EXPECT_EQ(s.cfg.dlformat, "%d");
  s.cfg.useconfig = true;
  EXPECT_FALSE(read_config(env::system(), capture_.con(), "NO_SUCH.CFG", s));
  EXPECT_EQ(capture_.out(),
            "* Config file not found: NO_SUCH.CFG\n* Config file not found: NO_SUCH.CFG\n"
            "* Error opening Config File: 'NO_SUCH.CFG'!  Terminating.\n");
}

TEST(get_arg, value_after_keyword_and_white_space) {
  EXPECT_EQ(Get_Arg("LOGFILE \t X.LOG "), "X.LOG ");
  EXPECT_EQ(Get_Arg("NOBAK"), "");
  EXPECT_EQ(Get_Arg("TOPTITLE   "), "");
}

}  // namespace
}  // namespace tallier

// The board's worked examples, shared by the tests of the listing rewrite
// and of whole runs: a listing in which EDITOR.ZIP was downloaded 3 times
// and GAMES12.ZIP twice, and the count field in every format.
#pragma once

#include <string>

namespace worked {

struct listing_line {
  const char* in;
  const char* out;  // with this run's downloads
};

inline constexpr listing_line example_listing[] = {
    {"EDITOR.ZIP   Full-screen text editor", "EDITOR.ZIP   <3> Full-screen text editor"},
    {"GAMES12.ZIP  12-01-93  Collection of games", "GAMES12.ZIP  12-01-93  <2> Collection of games"},
    {"UTILS.ARJ  Disk utilities", "UTILS.ARJ  <0> Disk utilities"},
    {" continued description of the entry above", " continued description of the entry above"},
    {"=== New uploads ===", "=== New uploads ==="},
    {"UTILS.ARJ  Disk utilities [needs 386]", "UTILS.ARJ  <0> Disk utilities [needs 386]"},
    {"UTILS.ARJ  /b Disk utilities", "UTILS.ARJ  /b <0> Disk utilities"},
    {"--- New uploads", "--- <0> New uploads"},
};

// The example listing with every line ended by "\n": as given, or as the run
// rewrites it.
inline std::string example_text(bool rewritten) {
  std::string text;
  for (const listing_line& line : example_listing) text += std::string(rewritten ? line.out : line.in) + "\n";
  return text;
}

struct count_format_row {
  const char* config;  // the configuration lines
  // The count format they give: at least `digits` places, zero filled or not.
  unsigned digits;
  bool zero_fill;
  const char* field;  // the field of a count of 3
};

inline constexpr count_format_row count_formats[] = {
    {"", 0, false, "<3>"},
    {"LEADINGZEROS\n", 0, true, "<3>"},
    {"COUNTDIGITS 1\n", 1, false, "<3>"},
    {"COUNTDIGITS 1\nLEADINGZEROS\n", 1, true, "<3>"},
    {"LEADINGZEROS\nCOUNTDIGITS 1\n", 1, true, "<3>"},
    {"COUNTDIGITS 2\n", 2, false, "< 3>"},
    {"COUNTDIGITS 2\nLEADINGZEROS\n", 2, true, "<03>"},
    {"LEADINGZEROS\nCOUNTDIGITS 2\n", 2, true, "<03>"},
    {"COUNTDIGITS 3\n", 3, false, "<  3>"},
    {"COUNTDIGITS 3\nLEADINGZEROS\n", 3, true, "<003>"},
    {"LEADINGZEROS\nCOUNTDIGITS 3\n", 3, true, "<003>"},
    {"COUNTDIGITS 4\n", 4, false, "<   3>"},
    {"COUNTDIGITS 4\nLEADINGZEROS\n", 4, true, "<0003>"},
    {"LEADINGZEROS\nCOUNTDIGITS 4\n", 4, true, "<0003>"},
    {"COUNTDIGITS 5\n", 5, false, "<    3>"},
    {"COUNTDIGITS 5\nLEADINGZEROS\n", 5, true, "<00003>"},
    {"LEADINGZEROS\nCOUNTDIGITS 5\n", 5, true, "<00003>"},
    {"COUNTDIGITS 9\nLEADINGZEROS\n", 1, true, "<3>"},  // out of range: width 1
    {"OPENBRACKET [\nCLOSEBRACKET ]\n", 0, false, "[3]"},
};

}  // namespace worked

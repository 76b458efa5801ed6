// The settings of a run: the record `cfg`, the run-wide flags and the three
// area lists, with their defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallier {

// Widths of the board's fixed fields, in characters.
constexpr size_t path_width = 79;
constexpr size_t search_width = 10;
constexpr size_t max_area_entries = 50;

struct configstruct {
  bool useconfig = false;
  std::string logfilename = "\\MAX\\MAX.LOG";
  std::string configfile = "TALLIER.CFG";
  std::string mailerlogfilename = "\\BINKLEY\\BINKLEY.LOG";
  uint8_t mailertype = 0;  // 0 none, 1 Frontdoor, 2 Binkley, 3 D'Bridge
  std::string default_list = "FILES.BBS";
  std::string areadat = "\\MAX\\AREA.DAT";
  std::string topoutput = "TOPLIST.TXT";
  std::string statusfile = "TALLIER.DAT";
  uint16_t insert_override = 0;  // column counted from 1; 0 none
  bool nochange = false;         // test mode
  bool parsearea = false;
  bool do1file = false;
  bool skipfiledates = true;
  bool ignoremailerfiles = false;
  bool maxdirectives = true;
  bool nobak = false;
  uint16_t maxfiles = 500;
  uint16_t maxtopfiles = 10;
  bool topshowarea = true;
  bool topshowdes = true;
  bool noupdate = false;
  std::string toptitle = "Top Downloads";
  std::string searchopen = "<[";
  std::string searchclose = ">]";
  std::string openbracket = "<";
  std::string closebracket = "> ";
  std::string dlformat = "%d";
  uint8_t countdigits = 0;
  bool leadingzeros = false;
};

// The three area lists, each of at most 50 entries in the order read; their
// sizes are the counters tignorearea_idx, cfg.filenum and cfg.updatenum.
struct area_lists {
  std::vector<std::string> toparea;     // top-ignore list
  std::vector<std::string> filearea;    // exclusion list
  std::vector<std::string> updatearea;  // include list
};

struct settings {
  configstruct cfg;
  bool nolog = false;
  bool nolastdate = false;
  area_lists ignore;
  // The first entries of the include list, named with -d (the switches come
  // before the configuration file).
  size_t named_listings = 0;
  // The configuration file could not be read to its end.
  bool config_failed = false;
};

// Adds an entry while the list holds fewer than 50; false when it is full.
bool add_area_entry(std::vector<std::string>& list, std::string_view entry);

// The first `width` characters of a value, as a fixed field keeps them.
std::string fit(std::string_view value, size_t width = path_width);

}  // namespace tallier

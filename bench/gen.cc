// bench_gen: writes a synthetic board for the benchmark, the same bytes for
// the same options on every machine (own generator, no library
// distributions). The directory given stands for drive C:
//
//   MAX/MAX.LOG            user log, --log-lines lines
//   MAX/SMALL.LOG          a short user log for timing the listings
//   BINKLEY/BINKLEY.LOG    mailer log, about an eighth of the user log
//   MAX/AREA.DAT           --areas file areas (and a message area per nine)
//   FILES/Annn/FILES.BBS   one listing per file area, --entries entries each
//
// The user log holds --names distinct file names; its download lines are
// about a fifth of its lines. The first downloads name every file but the
// last once, later ones pick at random; the last name is sent only by the
// mailer, on its last sent line, so that a download table of exactly
// --names rows fills only at the very end and every line does full work.
// A summary of what was written goes to standard output as key=value.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// splitmix64: small, fast and fully specified.
class rng {
 public:
  explicit rng(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // In [0, n); the bias of the modulo is far below what matters here.
  uint64_t below(uint64_t n) { return next() % n; }
  bool chance(unsigned percent) { return below(100) < percent; }

 private:
  uint64_t state_;
};

struct options {
  std::string dir;
  uint64_t log_lines = 20000;
  uint64_t names = 1000;
  uint64_t areas = 10;
  uint64_t entries = 500;
  uint64_t small_log_lines = 20000;
  uint64_t seed = 1993;
};

// A file written through one large buffer.
class out_file {
 public:
  explicit out_file(const fs::path& path) : path_(path) {
    fs::create_directories(path.parent_path());
    f_ = std::fopen(path.c_str(), "wb");
    if (f_ == nullptr) fail();
    buf_.reserve(1 << 20);
  }
  ~out_file() {
    drain();
    if (std::fclose(f_) != 0) fail();
  }
  out_file(const out_file&) = delete;
  out_file& operator=(const out_file&) = delete;

  std::string& text() { return buf_; }
  // Ends the line in the buffer with CR LF.
  void end_line() {
    buf_.append("\r\n");
    ++lines_;
    if (buf_.size() >= (1 << 20)) drain();
  }
  uint64_t lines() const { return lines_; }

 private:
  void drain() {
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) fail();
    buf_.clear();
  }
  [[noreturn]] void fail() {
    std::fprintf(stderr, "bench_gen: %s: %s\n", path_.c_str(), std::strerror(errno));
    std::exit(1);
  }

  fs::path path_;
  std::FILE* f_ = nullptr;
  std::string buf_;
  uint64_t lines_ = 0;
};

constexpr const char* prefixes[] = {"GAM", "UTL", "EDT", "COM", "DSK", "GIF", "MOD", "NET",
                                    "FNT", "DOM", "PKZ", "ARC", "TXT", "BBS", "VIR", "SCN",
                                    "ANS", "MUS", "PIC", "DEV", "ASM", "PAS", "CPP", "WIN",
                                    "OS", "DOS", "Q", "XY", "FD", "MAX", "BNK", "SQZ"};
constexpr size_t prefix_count = sizeof prefixes / sizeof prefixes[0];
constexpr const char* extensions[] = {".ZIP", ".ARJ", ".LZH", ".ZIP", ".EXE",
                                      ".TXT", ".GIF", ".ZIP", ".ARC", ".ZOO"};
constexpr const char* words[] = {
    "Full-screen", "text",    "editor",   "with",      "macros",  "and",      "mouse",
    "support",     "Classic", "arcade",   "game",      "for",     "EGA",      "VGA",
    "Offline",     "mail",    "reader",   "QWK",       "Blue",    "Wave",     "packets",
    "Disk",        "cache",   "utility",  "shareware", "version", "update",   "Fast",
    "file",        "manager", "ANSI",     "art",       "pack",    "Sound",    "Blaster",
    "driver",      "Modem",   "terminal", "program",   "Zmodem",  "protocol", "Virus",
    "scanner",     "signature", "Door",   "BBS",       "Maximus", "config",   "tool"};
constexpr size_t word_count = sizeof words / sizeof words[0];
constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* users[] = {"John Smith", "Mary Jones", "Sysop",     "Kim Lee",
                                 "Bob Miller", "Ann Baker",  "Tom Wilson", "Sue Clark"};
constexpr const char* msg_areas[] = {"GENERAL", "FIDONET", "SYSOP", "TECH", "GAMES"};

// The 8.3 name of listed file g: a prefix of letters and the decimal digits
// of the rest, so that every g gives its own name of at most 8 + 4.
std::string file_name(uint64_t g) {
  std::string name = prefixes[g % prefix_count];
  name += std::to_string(g / prefix_count);
  name += extensions[(g * 7 + g / 13) % 10];
  return name;
}

// Clock of a log: 20 Nov to 22 Dec 11:00 of the benchmark's year, spread
// over the lines to come, never running backwards.
class log_clock {
 public:
  explicit log_clock(uint64_t lines) {
    step_ = lines == 0 ? 1 : span * 2 / lines;
    if (step_ == 0) step_ = 1;
  }
  void tick(rng& r) {
    seconds_ += r.below(step_ + 1);
    if (seconds_ > span) seconds_ = span;
  }
  // " DD Mon hh:mm:ss" put after a one-character log mark: columns 1-16.
  void stamp(std::string& s) const {
    uint64_t day = seconds_ / 86400;  // day 0 is 20 Nov
    uint64_t in_day = seconds_ % 86400;
    unsigned mday = static_cast<unsigned>(day < 11 ? 20 + day : day - 10);
    const char* mon = months[day < 11 ? 10 : 11];
    char text[32];
    std::snprintf(text, sizeof text, " %02u %s %02u:%02u:%02u", mday, mon,
                  static_cast<unsigned>(in_day / 3600), static_cast<unsigned>(in_day / 60 % 60),
                  static_cast<unsigned>(in_day % 60));
    s += text;
  }

 private:
  static constexpr uint64_t span = 32 * 86400ull + 11 * 3600ull;  // to 22 Dec 11:00
  uint64_t seconds_ = 0;
  uint64_t step_;
};

// Which listed file a download of name d is: name d lies in area d mod A,
// and the names of an area are spread over its whole listing.
struct name_map {
  uint64_t areas;
  uint64_t step;  // entries between two downloaded files of an area
  uint64_t area(uint64_t d) const { return d % areas; }
  uint64_t file(uint64_t d) const { return d / areas * step * areas + area(d); }
};

void area_dir(std::string& s, uint64_t a) {
  char text[32];
  std::snprintf(text, sizeof text, "C:\\FILES\\A%03u\\", static_cast<unsigned>(a));
  s += text;
}

// Picks the names of downloads: every name but the last once, then at random.
class name_picker {
 public:
  name_picker(uint64_t names, rng& r) : order_(names > 0 ? names - 1 : 0) {
    for (uint64_t i = 0; i < order_.size(); ++i) order_[i] = i;
    for (uint64_t i = order_.size(); i > 1; --i) std::swap(order_[i - 1], order_[r.below(i)]);
  }
  uint64_t pick(rng& r) {
    if (next_ < order_.size()) return order_[next_++];
    return order_.empty() ? 0 : r.below(order_.size());
  }

 private:
  std::vector<uint64_t> order_;
  uint64_t next_ = 0;
};

struct log_counts {
  uint64_t lines = 0;
  uint64_t downloads = 0;
};

// Lines of one log: a mark, the timestamp at columns 2-16, the task name.
class log_writer {
 public:
  log_writer(const fs::path& path, uint64_t target, const char* task)
      : file_(path), clock_(target), task_(task) {}

  // Starts a line; the caller appends the rest to text() and calls end().
  std::string& begin(char mark, rng& r) {
    clock_.tick(r);
    std::string& s = file_.text();
    s += mark;
    clock_.stamp(s);
    s += task_;
    return s;
  }
  void end() { file_.end_line(); }
  void put(char mark, rng& r, std::initializer_list<std::string_view> parts) {
    std::string& s = begin(mark, r);
    for (std::string_view p : parts) s += p;
    end();
  }
  void empty_line() { file_.end_line(); }
  uint64_t lines() const { return file_.lines(); }

 private:
  out_file file_;
  log_clock clock_;
  const char* task_;
};

std::string number(uint64_t v) { return std::to_string(v); }

// A Maximus user log of about `target` lines, in sessions of a caller.
log_counts write_user_log(const fs::path& path, uint64_t target, uint64_t names,
                          const name_map& map, rng& r) {
  log_writer log(path, target, " MAX  ");
  name_picker picker(names, r);
  log_counts c;
  while (log.lines() < target) {
    const char* user = users[r.below(8)];
    log.put('+', r, {"Begin, v2.02 (task=1)"});
    log.put('=', r, {"Carrier detected, 14400 baud"});
    log.put('+', r, {user, " calling (1st call today)"});
    log.put(':', r, {"Given 60 minutes"});
    uint64_t actions = 1 + r.below(10);
    for (uint64_t i = 0; i < actions && log.lines() < target; ++i) {
      if (r.chance(45)) {
        // "DL" at columns 23-24, the path from column 28.
        uint64_t d = picker.pick(r);
        std::string& s = log.begin('*', r);
        s += "DL:  ";
        size_t path = s.size();
        area_dir(s, map.area(d));
        s += file_name(map.file(d));
        if (r.chance(3)) {  // some downloads are logged in small letters
          for (size_t k = path; k < s.size(); ++k) {
            if (s[k] >= 'A' && s[k] <= 'Z') s[k] = static_cast<char>(s[k] - 'A' + 'a');
          }
        }
        log.end();
        ++c.downloads;
      } else if (r.chance(40)) {
        log.put(':', r, {"Read msgs in area ", msg_areas[r.below(5)]});
      } else if (r.chance(50)) {
        log.put(':', r, {"Msg. #", number(r.below(9000) + 100), " entered in area ",
                         msg_areas[r.below(5)]});
      } else if (r.chance(50)) {
        log.put(':', r, {"Searching file areas for \"", words[r.below(word_count)], "\""});
      } else {
        log.put('*', r, {"UL:  C:\\FILES\\UPLOAD\\", file_name(r.below(1000000) + 5000000)});
      }
    }
    log.put('+', r, {user, " off-line. Calls=1, Len=", number(r.below(60)), ", Today=",
                     number(r.below(120))});
    log.put('#', r, {"End, v2.02 (0)"});
    log.empty_line();  // between sessions
  }
  c.lines = log.lines();
  return c;
}

// A Binkley log: mail sessions that send packets and requested board files.
// Its last sent line carries the one name the user log never names.
log_counts write_binkley_log(const fs::path& path, uint64_t target, uint64_t names,
                             const name_map& map, rng& r) {
  log_writer log(path, target, " BINK ");
  log_counts c;
  // "BINK Sent" at columns 18-26, the path from column 33.
  auto sent_file = [&](uint64_t d) {
    std::string& s = log.begin('*', r);
    s += "Sent-Z    ";
    area_dir(s, map.area(d));
    s += file_name(map.file(d));
    log.end();
    ++c.downloads;
  };
  static constexpr const char* packets[] = {"0000FFFF.MO1", "00A1B2C3.TU2", "12345678.PKT",
                                            "NODEDIFF.TIC", "0000FFFF.WE3"};
  while (log.lines() + 10 < target) {
    log.put('+', r, {"Calling 1:", number(100 + r.below(400)), "/", number(r.below(100))});
    log.put(':', r, {"Connect 14400/ARQ/V.32bis"});
    log.put('+', r, {"Remote Uses FrontDoor 2.02"});
    uint64_t sends = 1 + r.below(4);
    for (uint64_t i = 0; i < sends; ++i) {
      if (names > 1 && r.chance(50)) {
        sent_file(r.below(names - 1));
      } else {
        log.put('*', r, {"Sent-Z    C:\\BINKLEY\\OUTBOUND\\", packets[r.below(5)]});
        ++c.downloads;
      }
    }
    log.put(':', r, {"Received-Z ", number(r.below(100000)), " bytes"});
    log.put('#', r, {"CPS: ", number(800 + r.below(900))});
    log.put('+', r, {"End of session"});
  }
  sent_file(names - 1);
  c.lines = log.lines();
  return c;
}

// Appends words to s until it has about `length` more characters.
void description(std::string& s, rng& r, size_t length) {
  size_t start = s.size();
  while (s.size() - start < length) {
    if (s.size() > start) s += ' ';
    s += words[r.below(word_count)];
  }
}

struct listing_counts {
  uint64_t lines = 0;
};

// One FILES.BBS: headers, entries of every kind, continuation lines.
void write_listing(const fs::path& path, uint64_t a, uint64_t areas, uint64_t entries, rng& r,
                   listing_counts& c) {
  out_file f(path);
  std::string& s = f.text();
  char text[64];
  std::snprintf(text, sizeof text, "=== File area %03u ===", static_cast<unsigned>(a));
  s += text;
  f.end_line();
  f.end_line();
  for (uint64_t e = 0; e < entries; ++e) {
    if (e % 100 == 99) {
      f.end_line();
      s += "=== New uploads ===";
      f.end_line();
    }
    std::string name = file_name(e * areas + a);
    s += name;
    unsigned kind = static_cast<unsigned>(r.below(100));
    size_t column = kind < 50 ? 13 : 10;
    s.append(column > name.size() ? column - name.size() : 1, ' ');
    std::snprintf(text, sizeof text, "%02u-%02u-9%u  ", static_cast<unsigned>(1 + r.below(12)),
                  static_cast<unsigned>(1 + r.below(28)), static_cast<unsigned>(r.below(6)));
    // Below 35 a plain entry; then an old count field, a date, a size and
    // a date, a date and a count field, an embedded directive, and
    // brackets that hold no count.
    if (kind >= 35 && kind < 50) {
      s += r.chance(80) ? '<' : '[';
      s += std::to_string(1 + r.below(999));
      s += r.chance(80) ? "> " : "] ";
    } else if (kind >= 50 && kind < 70) {
      s += text;
    } else if (kind >= 70 && kind < 80) {
      s += std::to_string(1000 + r.below(900000));
      s += "  ";
      s += text;
    } else if (kind >= 80 && kind < 90) {
      s += text;
      s += '<';
      s += std::to_string(1 + r.below(99));
      s += "> ";
    } else if (kind >= 90 && kind < 95) {
      s += "/b ";
    }
    description(s, r, 18 + r.below(30));
    if (kind >= 95) s += " [needs 386]";
    f.end_line();
    if (r.chance(20)) {
      s.append(25, ' ');
      description(s, r, 20 + r.below(25));
      f.end_line();
    }
  }
  if (a % 10 == 7) s += '\x1A';  // an old DOS editor's end of text
  c.lines += f.lines();
}

// The Maximus area file: a message area after every nine file areas.
void write_area_dat(const fs::path& path, uint64_t areas) {
  out_file f(path);
  std::string& s = f.text();
  uint64_t a = 0;
  for (uint64_t x = 0; a < areas; ++x) {
    char record[1120] = {};
    record[4] = static_cast<char>(1120 & 0xFF);
    record[5] = static_cast<char>(1120 >> 8);
    record[6] = static_cast<char>(x & 0xFF);
    record[7] = static_cast<char>(x >> 8);
    auto put = [&](size_t offset, size_t width, const std::string& text) {
      std::memcpy(record + offset, text.data(), std::min(width - 1, text.size()));
    };
    if (x % 10 == 9) {
      put(8, 40, "Message area " + std::to_string(x));
      put(50, 80, "C:\\MSG\\M" + std::to_string(x) + "\\");
    } else {
      char dir[32];
      std::snprintf(dir, sizeof dir, "C:\\FILES\\A%03u\\", static_cast<unsigned>(a));
      put(8, 40, "File area " + std::to_string(a) + ": " + words[a % word_count]);
      put(398, 80, dir);
      put(478, 80, "C:\\FILES\\UPLOAD\\");
      // Every third area names its listing, the others take the default.
      if (a % 3 == 0) put(638, 80, std::string(dir) + "FILES.BBS");
      ++a;
    }
    s.append(record, sizeof record);
  }
}

bool number_option(std::string_view arg, std::string_view key, uint64_t* value) {
  if (arg.substr(0, key.size()) != key) return false;
  std::string digits(arg.substr(key.size()));
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(digits.c_str(), &end, 10);
  if (digits.empty() || *end != '\0' || errno != 0) {
    std::fprintf(stderr, "bench_gen: bad value in %.*s\n", static_cast<int>(arg.size()), arg.data());
    std::exit(2);
  }
  *value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (number_option(a, "--log-lines=", &o.log_lines) || number_option(a, "--names=", &o.names) ||
        number_option(a, "--areas=", &o.areas) || number_option(a, "--entries=", &o.entries) ||
        number_option(a, "--small-log-lines=", &o.small_log_lines) ||
        number_option(a, "--seed=", &o.seed)) {
      continue;
    }
    if (!a.empty() && a[0] != '-' && o.dir.empty()) {
      o.dir = a;
      continue;
    }
    std::fprintf(stderr,
                 "usage: bench_gen DIR [--log-lines=N] [--names=K] [--areas=A] [--entries=M]\n"
                 "                     [--small-log-lines=S] [--seed=X]\n");
    return 2;
  }
  if (o.dir.empty() || o.names == 0) {
    std::fprintf(stderr, "bench_gen: a directory and at least one name are needed\n");
    return 2;
  }
  const fs::path dir = o.dir;
  rng r(o.seed);
  const uint64_t areas = o.areas == 0 ? 200 : o.areas;
  const uint64_t per_area = (o.names + areas - 1) / areas;
  name_map map{areas, o.entries >= per_area ? o.entries / per_area : 1};

  log_counts user = write_user_log(dir / "MAX/MAX.LOG", o.log_lines, o.names, map, r);
  log_counts bink = write_binkley_log(dir / "BINKLEY/BINKLEY.LOG", o.log_lines / 8, o.names, map, r);
  log_counts small = write_user_log(dir / "MAX/SMALL.LOG", o.small_log_lines, o.names, map, r);
  listing_counts lists;
  if (o.areas > 0) {
    write_area_dat(dir / "MAX/AREA.DAT", o.areas);
    for (uint64_t a = 0; a < o.areas; ++a) {
      char sub[32];
      std::snprintf(sub, sizeof sub, "FILES/A%03u/FILES.BBS", static_cast<unsigned>(a));
      write_listing(dir / sub, a, o.areas, o.entries, r, lists);
    }
  }
  std::printf("log_lines=%llu\ndownload_lines=%llu\nbinkley_lines=%llu\nsent_lines=%llu\n"
              "small_log_lines=%llu\nnames=%llu\nareas=%llu\nlisting_lines=%llu\n",
              static_cast<unsigned long long>(user.lines),
              static_cast<unsigned long long>(user.downloads),
              static_cast<unsigned long long>(bink.lines),
              static_cast<unsigned long long>(bink.downloads),
              static_cast<unsigned long long>(small.lines),
              static_cast<unsigned long long>(o.names), static_cast<unsigned long long>(o.areas),
              static_cast<unsigned long long>(lists.lines));
  return 0;
}

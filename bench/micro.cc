// micro_bench: the three hot paths of a run, each on its own.
//   user_log_line     one line of the user log, in a whole pass over a log
//                     of mixed lines (a fifth of them downloads)
//   listing_line      rewrite_line on the kinds of lines of a listing
//   top_offer_full_*  an offer to a full top table of 5000 rows, taken or not
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "collect/collect_state.h"
#include "collect/download_table.h"
#include "collect/user_log.h"
#include "listing/line_rewriter.h"
#include "listing/listing_state.h"
#include "platform/console.h"
#include "platform/env.h"
#include "core/settings.h"
#include "top/top_offers.h"
#include "top/top_table.h"

namespace tallier {
namespace {

constexpr int names = 10000;

std::string name_of(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "F%07d.ZIP", i);
  return text;
}

// A user log of `sessions` caller sessions, ten lines each, two downloads
// among them, a line every two seconds, in a scratch file that lasts for
// the whole program.
class user_log_file {
 public:
  explicit user_log_file(int sessions) {
    char dir[] = "/tmp/tallier-micro-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    path_ = std::string(dir) + "/MAX.LOG";
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    for (int s = 0; s < sessions; ++s) {
      auto line = [&](const char* mark, const std::string& text) {
        const int t = 2 * lines_;
        std::fprintf(f, "%s %02d Dec %02d:%02d:%02d MAX  %s\r\n", mark, 1 + t / 86400,
                     t / 3600 % 24, t / 60 % 60, t % 60, text.c_str());
        ++lines_;
      };
      line("+", "Begin, v2.02 (task=1)");
      line("=", "Carrier detected, 14400 baud");
      line("+", "John Smith calling (1st call today)");
      line(":", "Given 60 minutes");
      // Half as many names as the table holds, so that it never fills.
      line("*", "DL:  C:\\FILES\\A012\\" + name_of(s * 7919 % (names / 2)));
      line(":", "Read msgs in area GENERAL");
      line("*", "DL:  C:\\FILES\\A007\\" + name_of(s * 104729 % (names / 2)));
      line(":", "Msg. #1234 entered in area FIDONET");
      line("+", "John Smith off-line. Calls=1, Len=12, Today=40");
      line("#", "End, v2.02 (0)");
    }
    std::fclose(f);
  }
  ~user_log_file() {
    std::remove(path_.c_str());
    rmdir(path_.substr(0, path_.rfind('/')).c_str());
  }
  const std::string& path() const { return path_; }
  int lines() const { return lines_; }

 private:
  std::string path_;
  int lines_ = 0;
};

void user_log_line(benchmark::State& state) {
  unsetenv("TALLIER_DRIVE_C");  // the log's path is a host path
  setenv("TZ", "UTC", 1);       // as the benchmark runs pin it
  tzset();
  static const user_log_file log(20000);
  std::FILE* null = std::fopen("/dev/null", "w");
  console con(null, null, "\xFE");
  for (auto _ : state) {
    collect_state st;
    st.run_date.tm_year = 126;
    st.run_date.tm_mon = 11;
    download_table table(names);
    benchmark::DoNotOptimize(read_user_log(env::system(), con, log.path(), 0, st, table));
  }
  state.SetItemsProcessed(state.iterations() * log.lines());
  std::fclose(null);
}
BENCHMARK(user_log_line)->Unit(benchmark::kMillisecond);

void listing_line(benchmark::State& state) {
  settings s;
  s.top_size = 5000;
  download_table table(names);
  for (int i = 0; i < names; i += 3) table.count_download(name_of(i));
  top_table top(s.top_size);
  top_offers offers;
  listing_state ls;
  line_rewriter rewriter(s);
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i) {
    const std::string n = name_of(i * 37 % names);
    switch (i % 8) {
      case 0: lines.push_back(n + "   Full-screen text editor with macros"); break;
      case 1: lines.push_back(n + "   <" + std::to_string(i) + "> Classic arcade game for EGA"); break;
      case 2: lines.push_back(n + "  12-01-93  Offline mail reader for QWK packets"); break;
      case 3: lines.push_back(n + "  123456  12-01-93  <7> Disk cache utility"); break;
      case 4: lines.push_back("                         continued description of the entry"); break;
      case 5: lines.push_back("=== New uploads ==="); break;
      case 6: lines.push_back(n + "  /b Virus scanner [needs 386]"); break;
      default: lines.push_back(""); break;
    }
  }
  std::string out;
  size_t i = 0;
  for (auto _ : state) {
    rewriter.rewrite_line(lines[i], out, table, offers, ls);
    benchmark::DoNotOptimize(out.data());
    if (++i == lines.size()) {
      // A listing's offers reach the table at its end.
      i = 0;
      offers.make_to(top, "File area 12: Utilities");
      offers = top_offers(top.lowest_count());
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(listing_line);

// A top table of 5000 rows, all filled, its lowest count 1000.
top_table full_top_table() {
  top_table top(5000);
  for (int i = 0; i < 5000; ++i) {
    top.offer(name_of(i), "File area 12: Utilities",
                        "Full-screen text editor with macros", static_cast<count_t>(1000 + i));
  }
  return top;
}

// Offers that do not beat the lowest count: the common case.
void top_offer_full_rejected(benchmark::State& state) {
  top_table top = full_top_table();
  std::vector<std::string> offered;
  for (int i = 0; i < 4096; ++i) offered.push_back(name_of(5000 + i));
  size_t i = 0;
  for (auto _ : state) {
    top.offer(offered[i], "File area 3: Games", "Classic arcade game", 999);
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(top_offer_full_rejected);

// Offers that beat the lowest count and take its row.
void top_offer_full_taken(benchmark::State& state) {
  top_table top = full_top_table();
  std::vector<std::string> offered;
  for (int i = 0; i < 65536; ++i) offered.push_back(name_of(5000 + i));
  size_t i = 0;
  count_t count = 10000;
  for (auto _ : state) {
    top.offer(offered[i], "File area 3: Games", "Classic arcade game", ++count);
    i = (i + 1) & 65535;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(top_offer_full_taken);

}  // namespace
}  // namespace tallier

BENCHMARK_MAIN();

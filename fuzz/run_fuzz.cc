// A whole run in memory on a board made of the input: its sections, split at
// form feeds, are the configuration file, the user log, the Binkley log, a
// listing, the status file and AREA.DAT. Settings from the configuration
// meet the logs, the listing and the area file as they do on a board.
#include <array>
#include <string_view>

#include "fuzz_support.h"
#include "memory_env.h"
#include "run/run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallier;
  static constexpr std::array<const char*, 6> files = {
      "/TALLIER.CFG", "/MAX/MAX.LOG", "/BINKLEY/BINKLEY.LOG", "/FILES/FILES.BBS", "/TALLIER.DAT",
      "/MAX/AREA.DAT"};
  std::string_view rest = fuzz_text(data, size);
  memory_env e;
  for (const char* name : files) {
    const size_t end = rest.find('\f');
    e.put(name, rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  char program[] = "tallier";
  char config[] = "-cC:\\TALLIER.CFG";
  char* argv[] = {program, config, nullptr};
  run_tallier(e, fuzz_console(), 2, argv);
  return 0;
}

// The status file reader on any file, then the status file written back from
// whatever it read.
#include "collect/status_file.h"
#include "fuzz_support.h"
#include "memory_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallier;
  memory_env e;
  e.put("/TALLIER.DAT", fuzz_text(data, size));
  settings s;
  s.cfg.statusfile = "C:\\TALLIER.DAT";
  collect_state st;
  read_statusfile(e, fuzz_console(), s, st);
  write_statusfile(e, fuzz_console(), s.cfg, st);
  return 0;
}

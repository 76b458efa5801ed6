// The configuration reader on any file: keywords, values, ranges and lines
// of any length.
#include "fuzz_support.h"
#include "memory_env.h"
#include "run/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallier;
  memory_env e;
  e.put("/TALLIER.CFG", fuzz_text(data, size));
  settings s;
  s.config_named = true;
  read_config(e, fuzz_console(), "C:\\TALLIER.CFG", s);
  return 0;
}

// The user log reader on any log.
#include "collect/user_log.h"
#include "collect_target.h"
#include "fuzz_support.h"
#include "memory_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallier;
  console& con = fuzz_console();
  memory_env e;
  // The same file as the C:\MAX\MAX.LOG read below, stored without its drive letter and with
  // forward slashes.
  e.put("/MAX/MAX.LOG", fuzz_text(data, size));
  collect_target t;
  read_user_log(e, con, "C:\\MAX\\MAX.LOG", fuzz_gate, t.st, t.table);
  return 0;
}

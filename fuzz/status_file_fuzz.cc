// The status file reader on any file, and the file it writes back: read
// again, it must give the next run the same gates, so that the next run goes
// on where this one stopped.
#include <cstdlib>

#include "collect/status_file.h"
#include "fuzz_support.h"
#include "memory_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallier;
  console& con = fuzz_console();
  memory_env e;
  e.put("/TALLIER.DAT", fuzz_text(data, size));
  settings s;
  s.status_file = "C:\\TALLIER.DAT";
  collect_state st;
  read_status_file(e, con, s, st);
  write_status_file(e, con, s, st);
  if (s.ignore_saved_times) return 0;  // nothing was read: the gates are 0
  settings next;
  next.status_file = s.status_file;
  collect_state again;
  read_status_file(e, con, next, again);
  if (next.ignore_saved_times || again.user_log_gate != st.user_log_gate || again.mailer_gate != st.mailer_gate) std::abort();
  return 0;
}

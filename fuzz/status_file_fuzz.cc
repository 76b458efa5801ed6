// The status file reader on any file, and the file it writes back: read
// again, it must give the next run the same gates, so that the next run goes
// on where this one stopped.
#include <cstdlib>

#include "collect/status_file.h"
#include "platform/dos_text.h"
#include "fuzz_support.h"
#include "memory_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallier;
  console& con = fuzz_console();
  memory_env e;
  e.put("/TALLIER.DAT", fuzz_text(data, size));
  settings s;
  s.cfg.statusfile = "C:\\TALLIER.DAT";
  collect_state st;
  read_statusfile(e, con, s, st);
  replace_text_file(e, "/TALLIER.DAT", status_text(s.cfg.logfilename, s.cfg.mailerlogfilename, st));
  if (s.nolastdate) return 0;  // nothing was read: the gates are 0
  settings next;
  next.cfg.statusfile = s.cfg.statusfile;
  collect_state again;
  read_statusfile(e, con, next, again);
  if (next.nolastdate || again.dltime != st.dltime || again.freqtime != st.freqtime) std::abort();
  return 0;
}

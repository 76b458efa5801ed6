// The status file reader on any file, and the file it writes back: read
// again, it must give the next run the same gates, so that the next run goes
// on where this one stopped.
#include <cstdlib>
#include <string>
#include <vector>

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
  s.status_file = "C:\\TALLIER.DAT";
  const saved_times times = read_status_file(e, con, s);
  const std::string path = "/TALLIER.DAT", text = status_file_text(s.user_log, s.mailer_log, times);
  const whole_text written[] = {{path, text}};
  std::vector<io_status> results;
  replace_text_files(e, written, &results);
  if (!times.read) return 0;  // nothing was read: the gates are 0
  const saved_times again = read_status_file(e, con, s);
  if (!again.read || again.user_log.gate != times.user_log.gate ||
      again.mailer.gate != times.mailer.gate) {
    std::abort();
  }
  return 0;
}

// The DOS path resolver on any path: whatever the components, a path on a
// drive, or relative to a current directory on one, stays in its drive's
// directory, "." and ".." never reach the host, and a drive without its
// variable is refused.
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "memory_env.h"
#include "platform/dos_path.h"

namespace tallier {
namespace {

// Drive C is the root of the memory file system, drive D a directory in it;
// no other drive has a variable.
class two_drives : public env_wrapper {
 public:
  explicit two_drives(env& target) : env_wrapper(target) {}
  const char* get_env(const char* name) override {
    const std::string_view n = name;
    if (n == "TALLIER_DRIVE_C") return "/";
    if (n == "TALLIER_DRIVE_D") return "/d/";
    return nullptr;
  }
};

void require(bool holds) {
  if (!holds) std::abort();
}

// True when the host path, from `from` on, has a component "", "." or "..".
bool has_dot_component(const std::string& host, size_t from) {
  while (from < host.size()) {
    size_t end = host.find('/', from);
    if (end == std::string::npos) end = host.size();
    const std::string_view c(host.data() + from, end - from);
    if (c.empty() || c == "." || c == "..") return true;
    from = end + 1;
  }
  return false;
}

}  // namespace
}  // namespace tallier

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallier;
  memory_env files;
  // Entries that differ from the DOS spelling only in letter case.
  files.put("/Files/Upload/files.bbs", "");
  files.put("/d/Max/Max.Log", "");
  two_drives e(files);
  const std::string_view dos = fuzz_text(data, size);
  const std::string host = host_path(e, dos);

  const bool has_drive = dos.size() >= 2 && dos[1] == ':' && is_letter(dos[0]);
  const bool rooted = !has_drive && !dos.empty() && (dos[0] == '\\' || dos[0] == '/');
  if (has_drive || rooted) {
    const char drive = has_drive ? upper_char(dos[0]) : 'C';
    if (drive == 'C') {
      require(host.compare(0, 1, "/") == 0 && !has_dot_component(host, 1));
    } else if (drive == 'D') {
      require(host.compare(0, 3, "/d/") == 0 && !has_dot_component(host, 3));
    } else {
      require(host.empty());
    }
  } else if (!dos.empty()) {
    // The current directory is the root of drive C: a relative path stays
    // below it and never climbs.
    require(host == "." || !has_dot_component(host, 0));
  }
  explain_file_error(fuzz_console(), e, dos, host, io_status{io_status::not_regular});
  return 0;
}

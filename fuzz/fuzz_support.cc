#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tallier {

console& fuzz_console() {
  static console* con = [] {
    // Log dates are read as local time: keep it the same on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    std::FILE* sink = std::fopen("/dev/null", "w");
    return new console(sink, sink, "\xFE");
  }();
  return *con;
}

}  // namespace tallier

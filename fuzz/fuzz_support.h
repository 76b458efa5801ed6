// What every fuzz target shares: a console that discards its text, and a
// fixed time zone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/console.h"

namespace tallier {

// The console of a fuzz run: both streams go to /dev/null, so that the
// formatting of every line is still done.
console& fuzz_console();

// The input as text.
inline std::string_view fuzz_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Takes the settings a target varies from the front of its input, the rest
// being the file it reads.
class fuzz_input {
 public:
  fuzz_input(const uint8_t* data, size_t size) : rest_(fuzz_text(data, size)) {}
  // The next byte, 0 when the input is used up.
  uint8_t byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return b;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

}  // namespace tallier

// The entry point that libFuzzer, and the corpus replay, call for each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

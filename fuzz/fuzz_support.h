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

}  // namespace tallier

// The entry point that libFuzzer, and the corpus replay, call for each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

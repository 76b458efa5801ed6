// A hand-made journal's last line: "end" and the FNV-1a 64 sum of every byte
// before it, computed here apart from the program's own encoder, so that a
// test can write a journal of a form the encoder never makes.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tallier {

inline std::string journal_with_sum(std::string body) {
  uint64_t sum = 14695981039346656037ull;
  for (unsigned char c : body) {
    sum ^= c;
    sum *= 1099511628211ull;
  }
  char end[32];
  std::snprintf(end, sizeof end, "end %016" PRIx64 "\n", sum);
  return body + end;
}

}  // namespace tallier

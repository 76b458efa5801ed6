// How many threads the process uses: decided here alone. Beside the main
// thread a run has at most
//   - while its listings are rewritten: rewriting_threads() threads that
//     rewrite them, and background_flush_threads that flush each new text
//     as soon as it is closed;
//   - in its commit, after the listings: flushing_threads() threads, the
//     main thread among them, that wait for flushes side by side.
#pragma once

#include <algorithm>
#include <cstddef>

namespace tallier {

// The most threads one kind of work is given.
constexpr size_t most_threads = 4;

// For `listings` listings on `processors` processors (env::concurrency): a
// thread per processor and per listing, and a few at most, as the listings'
// reading and writing take the system's time as much as their rewriting
// takes the program's.
inline size_t rewriting_threads(size_t processors, size_t listings) {
  return std::min({processors, most_threads, listings});
}

// For `flushes` flushes, whatever the processors: flushes that wait for the
// disk together cost little more than one.
inline size_t flushing_threads(size_t flushes) { return std::min(flushes, most_threads); }

// The flushes begun while the run goes on are made one after another.
constexpr size_t background_flush_threads = 1;

}  // namespace tallier

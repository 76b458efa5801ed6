// How many threads the process uses: decided here alone. Beside the main
// thread a run has at most
//   - while it makes its new files: rewriting_threads() threads that share
//     the files among them, and background_flush_threads that flush each new
//     file as soon as it is closed;
//   - afterwards, while it makes them durable: flushing_threads() threads,
//     the main thread among them, that wait for flushes side by side.
#pragma once

#include <algorithm>
#include <cstddef>

namespace tallier {

// The most threads one kind of work is given.
constexpr size_t most_threads = 4;

// For `files` files, each read and written anew, on `processors` processors
// (env::concurrency): a thread per processor and per file, and a few at
// most, as the reading and writing take the system's time as much as the
// rest takes the program's.
inline size_t rewriting_threads(size_t processors, size_t files) {
  return std::min({processors, most_threads, files});
}

// For `flushes` flushes, whatever the processors: flushes that wait for the
// disk together cost little more than one.
inline size_t flushing_threads(size_t flushes) { return std::min(flushes, most_threads); }

// The flushes begun while the run goes on are made one after another.
constexpr size_t background_flush_threads = 1;

}  // namespace tallier

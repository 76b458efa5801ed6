// How many threads the process uses: decided here alone. Beside the main
// thread a run has at most
//   - from the lock on: background_flush_threads that flush the lock's mark
//     while the logs are read and each new listing as soon as it is closed
//     (where flushes_apart says so);
//   - while it makes its new files: rewriting_threads() threads that share
//     the files among them;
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

// Whether flushes are waited for on threads of their own (the background
// flush thread, the threads of flushing_threads), on `processors`
// processors: always, but where the run has one processor and the flushes
// wait for no disk (a file system that keeps its files in memory). There a
// thread would wait for nothing, and each of its wake-ups would take the one
// processor from the run: the flushes are made one after another on the
// run's own thread. `waits_for_disk` is asked only when the answer depends
// on it.
template <typename question>
bool flushes_apart(size_t processors, question waits_for_disk) {
  return processors > 1 || waits_for_disk();
}

// For `flushes` flushes that are waited for apart (flushes_apart),
// whatever the processors: flushes that wait for the disk together cost
// little more than one. Otherwise the caller's thread alone.
inline size_t flushing_threads(size_t flushes, bool apart) {
  return apart ? std::min(flushes, most_threads) : std::min<size_t>(flushes, 1);
}

// The flushes begun while the run goes on are made one after another, on a
// thread of their own when they are waited for apart.
constexpr size_t background_flush_threads = 1;

}  // namespace tallier

// How a phase of the run ended. The run keeps the worst outcome of its
// phases, and its exit status follows from that one value.
#pragma once

#include <cstdint>

namespace tallier {

// From best to worst.
enum class outcome : uint8_t {
  done,       // everything of it was done
  went_on,    // a failure was reported and the run went on past it
  held_back,  // nothing of the run may be saved: its counts would be lost or made twice
  fatal,      // the run cannot go on; it has changed nothing
};

constexpr outcome worse(outcome a, outcome b) { return a < b ? b : a; }

// For the many steps that can only do their work or report a failure and go on.
constexpr outcome went_on_unless(bool done) { return done ? outcome::done : outcome::went_on; }

}  // namespace tallier

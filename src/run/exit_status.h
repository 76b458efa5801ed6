// The exit statuses of a run.
#pragma once

#include "core/outcome.h"

namespace tallier {

enum class exit_status : int {
  done = 0,    // everything was done (and --help, --version)
  fatal = 1,   // the usage text, or a start-up failure: nothing was changed
  failed = 2,  // a failure held something back; the report and standard error say what
  // and 128 plus the number of the signal that stopped the run
};

constexpr exit_status exit_status_of_signal(int signal_number) {
  return static_cast<exit_status>(128 + signal_number);
}

constexpr exit_status exit_status_of(outcome o) {
  switch (o) {
    case outcome::done:
      return exit_status::done;
    case outcome::went_on:
    case outcome::held_back:
      return exit_status::failed;
    case outcome::fatal:
      break;
  }
  return exit_status::fatal;
}

constexpr int exit_code(exit_status status) { return static_cast<int>(status); }

}  // namespace tallier

// One run of TALLIER from start to end, in its fixed order.
#pragma once

#include "platform/console.h"
#include "platform/env.h"

namespace tallier {

// Runs with the given platform and console; the result is the exit code.
int run_tallier(env& e, console& con, int argc, char** argv);

// Runs on the real system with standard output and standard error.
int run_tallier(int argc, char** argv);

}  // namespace tallier

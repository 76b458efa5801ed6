// --check: the configuration and every file a run would read, write or
// lock, looked at without changing anything, so that a board can be set up
// before its first night.
#pragma once

#include "core/run_mode.h"
#include "core/settings.h"
#include "platform/console.h"
#include "platform/env.h"
#include "run/exit_status.h"

namespace tallier {

// Reads what a run would read and prints, for each path, the host path it
// maps to and whether it is there and readable or writable as a run needs
// it; then the drive variables the paths use. `unknown_words`: words of the
// command line or the configuration were named as unknown. Returns the exit
// status: done when a run would find everything it needs, fatal otherwise.
exit_status check_configuration(env& e, console& con, const settings& s, run_mode mode,
                                bool unknown_words);

}  // namespace tallier

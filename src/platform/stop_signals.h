// The signals that ask a run to stop: SIGINT (Ctrl-C), SIGTERM (systemctl
// stop, kill) and SIGHUP (the terminal gone). A signal only notes itself;
// the run looks at the note at its safe points, where stopping loses
// nothing, and ends there with exit status 128 plus the signal's number.
#pragma once

#include <string_view>

namespace tallier {

// Installs the handlers. A system call a signal interrupts is restarted, so
// no write of the report is cut short by it.
void catch_stop_signals();

// The first stop signal that came; 0 while none did.
int stop_signal();

// "SIGINT", "SIGTERM" or "SIGHUP".
std::string_view stop_signal_name(int signal_number);

}  // namespace tallier

/*
 * The handler keeps a signal's number in one static variable, which the run polls through
 * stop_signal.
 */
#include "platform/stop_signals.h"

#include <csignal>

namespace tallier {
namespace {

// A handler may safely write this type while ordinary code reads it.
volatile std::sig_atomic_t noted = 0;

void note_signal(int signal_number) {
  // After SIGINT, a SIGTERM leaves SIGINT's number here.
  if (noted == 0) noted = signal_number;
}

}  // namespace

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

int stop_signal() { return noted; }

std::string_view stop_signal_name(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

}  // namespace tallier

// The switches of the command line and the usage text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "core/settings.h"

namespace tallier {

// Switch values held aside until the configuration file has been read, so
// that they outrank it.
struct held_switches {
  uint16_t insert_column = 0;
  bool no_mailer = false;
  bool no_dates = false;
  bool other_topfile = false;
  std::string other_fn;
};

// Applies argv[1..argc-1] in order. False when a help switch was met: the
// switches after it are not looked at.
bool read_switches(int argc, char** argv, settings& s, held_switches& held);

// After the configuration file: -i, -no_mailer, -nodates and -o take effect.
void apply_held_switches(const held_switches& held, settings& s);

// The usage text, on standard output.
void display_help(console& con, const settings& s);

}  // namespace tallier

// The switches of the command line and the usage text.
#pragma once

#include <cstdint>
#include <optional>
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
  std::optional<std::string> top_report;  // -o
};

// Applies argv[1..argc-1] in order. False when a help switch was met: the
// switches after it are not looked at.
bool read_switches(int argc, char** argv, settings& s, held_switches& held);

// After the configuration file: -i, -no_mailer, -nodates and -o take effect.
void apply_held_switches(const held_switches& held, settings& s);

// The usage text, on standard output.
void show_usage(console& con, const settings& s);

}  // namespace tallier

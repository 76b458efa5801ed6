// The switches of the command line and the usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  // The arguments that matched no switch: each gets a warning.
  std::vector<std::string> unknown;
};

// How the switches end: a run, or the usage text (a help switch: exit code
// 1; --help: 0), or the version (--version).
enum class switch_outcome { run, usage, help, version };

// Applies argv[1..argc-1] in order, until a help switch, --help or
// --version: the switches after it are not looked at. Writes nothing.
switch_outcome read_switches(int argc, char** argv, settings& s, held_switches& held);

// After the configuration file: -i, -no_mailer, -nodates and -o take effect.
void apply_held_switches(const held_switches& held, settings& s);

// The usage text, on standard output.
void show_usage(console& con, const settings& s);

}  // namespace tallier

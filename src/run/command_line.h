// The switches of the command line and the usage text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "core/settings.h"

namespace tallier {

// Switch values held aside until the configuration file has been read, so
// that they outrank it.
struct held_switches {
  uint16_t insert_parm = 0;
  bool nomailer = false;
  bool tnodates = false;
  bool other_topfile = false;
  std::string other_fn;
  // The arguments that matched no switch: each gets a warning.
  std::vector<std::string> unknown;
};

// How the switches end: a run, or the usage text (a help switch: exit code
// 1; --help: 0), or the version (--version).
enum class switch_outcome { run, usage, help, version };

// Applies argv[1..argc-1] in order, until a help switch, --help or
// --version: the switches after it are not looked at. Writes nothing.
switch_outcome read_switches(int argc, char** argv, settings& s, held_switches& held);

// After the configuration file: -i, -nomailer, -nodates and -o take effect.
void apply_held_switches(const held_switches& held, configstruct& cfg);

// The usage text, on standard output.
void display_help(console& con, const configstruct& cfg);

}  // namespace tallier

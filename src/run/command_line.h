// The switches of the command line and the usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
  // --quiet: the report's lines are not shown, only warnings and errors.
  bool quiet = false;
  // --check: the files of a run are looked at; nothing is changed.
  bool check = false;
  // The arguments that matched no switch: each gets a warning.
  std::vector<std::string> unknown;
};

// How the switches end: a run, or the usage text (a help switch: exit code
// 1), or the help text (--help: 0), or the version (--version).
enum class switch_outcome { run, usage, help, version };

// One switch of the command line.
struct switch_entry {
  std::string_view text;
  // Compared as the whole argument (the "--" switches), or over the
  // switch's own length as a prefix of it; either way without regard to case.
  bool whole;
  // The value that follows the switch, as the help text names it; empty for
  // a switch that takes none. A switch that takes a value and is given none
  // takes the next argument, as Linux tools do.
  std::string_view value;
  // Its line in the help text; switches in a row with the same line share it.
  std::string_view help;
  // What it does with the text after its first two characters; a switch
  // without one ends the switches with `ends`.
  void (*apply)(std::string_view value, settings& s, held_switches& held);
  switch_outcome ends = switch_outcome::run;
};

// Every switch, in the order the arguments are tested against them.
std::span<const switch_entry> switch_table();

// The switch an argument gives: the first of the table that it matches;
// none when it matches none.
const switch_entry* find_switch(std::string_view arg);

// Applies argv[1..argc-1] in order, until a help switch, --help or
// --version: the switches after it are not looked at. Writes nothing.
switch_outcome read_switches(int argc, char** argv, settings& s, held_switches& held);

// After the configuration file: -i, -no_mailer, -nodates and -o take effect.
void apply_held_switches(const held_switches& held, settings& s);

// The usage text of a help switch, on standard output.
void show_usage(console& con, const settings& s);

// The text of --help, on standard output: every switch of the table.
void show_help(console& con);

}  // namespace tallier

// The keyword configuration file.
#pragma once

#include <string_view>

#include "core/outcome.h"
#include "platform/console.h"
#include "platform/env.h"
#include "core/settings.h"

namespace tallier {

// Reads the file `config_file` into the settings. Fatal when the file cannot
// be opened and was named with -c. A line whose keyword is not known, or
// whose MAILERTYPE value is not, gets a warning naming the file, the line
// and the word, and the reading goes on past it (went on): the run then
// ends before it does anything. Held back
// when a read error ends the file early (the keywords read so far hold): the
// run cannot tell what it was to do.
outcome read_config(env& e, console& con, std::string_view config_file, settings& s);

// The value of a keyword line: the text after the keyword and the white
// space behind it; empty when nothing follows.
std::string_view keyword_value(std::string_view line);

}  // namespace tallier

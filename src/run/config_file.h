// The keyword configuration file.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "platform/env.h"
#include "core/settings.h"

namespace tallier {

// Reads the file `config_file` into the settings.
// False when the file cannot be opened and was named with -c: the run then
// ends with exit code 1.
// A line whose keyword is not known gets a warning naming the file, the line
// and the keyword, and sets *unknown_keywords (when given): the run then ends
// before it does anything.
bool read_config(env& e, console& con, std::string_view config_file, settings& s,
                 bool* unknown_keywords = nullptr);

// The value of a keyword line: the text after the keyword and the white
// space behind it; empty when nothing follows.
std::string_view keyword_value(std::string_view line);

}  // namespace tallier

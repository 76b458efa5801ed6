// Widening a text to a fixed width, as the console and the top list show
// names.
#pragma once

#include <cstddef>
#include <string>

namespace tallier {

// Fills `pstr` with `padchar` up to `length` characters, then ends it right
// after character `length`, so a longer text is cut.
void pad(std::string& pstr, size_t length, char padchar);

}  // namespace tallier

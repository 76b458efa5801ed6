/*
 * Sets a text to an exact width with one resize.
 */
#include "core/pad.h"

namespace tallier {

void pad(std::string& pstr, size_t length, char padchar) { pstr.resize(length, padchar); }

}  // namespace tallier

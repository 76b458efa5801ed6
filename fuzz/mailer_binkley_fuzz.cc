// The mailer log reader on any log in the layout of its mailer.
#include "mailer_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tallier::fuzz_mailer(tallier::mailer_type::binkley, data, size);
  return 0;
}

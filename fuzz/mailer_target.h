// The mailer log reader on any log in the layout of one mailer.
#pragma once

#include "collect/mailer_log.h"
#include "collect_target.h"
#include "fuzz_support.h"
#include "memory_env.h"

namespace tallier {

// The first byte of the input turns the filter of the mailer's own files on.
inline void fuzz_mailer(mailer_type mailer, const uint8_t* data, size_t size) {
  console& con = fuzz_console();
  fuzz_input in(data, size);
  settings cfg;
  cfg.mailer = mailer;
  cfg.skip_mailer_files = in.byte() & 1;
  cfg.mailer_log = "C:\\MAILER.LOG";
  memory_env e;
  e.put("/MAILER.LOG", in.rest());
  collect_target t;
  read_mailer_log(e, con, cfg, fuzz_gate, t.st, t.table);
}

}  // namespace tallier

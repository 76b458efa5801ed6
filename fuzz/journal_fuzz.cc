// The journal reader on any text, and the owed ledger read from it: a text
// taken for a whole journal must come back the same when written again, so
// that a journal is never finished other than as it was written.
#include <cstdlib>

#include "core/owed_ledger.h"
#include "fuzz_support.h"
#include "commit/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallier;
  const std::string_view text = fuzz_text(data, size);
  const owed_ledger ledger(text);
  const std::string again = ledger.text_without([](const std::string&) { return false; });
  if (owed_ledger(again).text_without([](const std::string&) { return false; }) != again) std::abort();
  journal j;
  if (decode_journal(text, &j) != journal_text::whole) return 0;
  if (encode_journal(j) != text) std::abort();
  return 0;
}

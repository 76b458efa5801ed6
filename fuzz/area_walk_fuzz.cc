// The walk over any AREA.DAT, with a listing in the directories the seeds
// name, rewritten in memory.
#include "collect/download_table.h"
#include "fuzz_support.h"
#include "listing/area_walk.h"
#include "listing/listing_pass.h"
#include "listing/listing_run.h"
#include "memory_env.h"
#include "top/top_table.h"

// Takes the input as the area file, lets area_listings turn it into jobs and hands those to
// rewrite_listings; files, settings and tables are built anew on each call, so no input sees
// another's rewritten listings.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallier;
  memory_env e;
  e.put("/MAX/AREA.DAT", fuzz_text(data, size));
  e.put("/FILES/FILES.BBS", "EDITOR.ZIP  <3> Full-screen text editor\r\nUTILS.ARJ  Disk utilities\r\n");
  e.put("/FILES/UPLOAD/UP.BBS", "NEW.ZIP  New upload\r\n");
  settings s;
  s.area_file = "C:\\MAX\\AREA.DAT";
  s.excluded = {"Excluded", "C:\\FILES\\OLD\\FILES.BBS"};
  s.top_ignored = {"Uploads"};
  download_table downloads(10);
  // Counts the first name in FILES.BBS, so the listings hold one entry with a download and two
  // without.
  downloads.count_download("EDITOR.ZIP");
  top_table top(5);
  listing_run run(e, fuzz_console(), s, downloads, top);
  rewrite_listings(run, area_listings(e, fuzz_console(), s).jobs);
  return 0;
}

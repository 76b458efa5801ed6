// The rewriting of one whole file listing.
#pragma once

#include <string>

#include "listing/listing_run.h"

namespace tallier {

// Rewrites the listing `updatefname` line by line. In the normal mode the
// new text is kept, flushed, in a new file beside the backup, and the
// exchange that puts it in the listing's place goes to run.results for the
// commit of the run. Test mode writes the new text to the backup; the
// no-update mode writes nothing. Every mode counts the hits and makes the
// offers to the top table. Ends the caller's console line with the hits or
// "\tN/A"; a listing that cannot be read or whose new text cannot be written
// whole is left as it was, and when it exists, or is `named` (with -d), the
// counts of the run are owed to it. One that changes while it is read is
// read again; one already rewritten in the run (the same file under another
// name) is passed over.
void process_filelist(listing_run& run, std::string updatefname, bool named = false);

}  // namespace tallier

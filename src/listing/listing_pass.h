// The rewriting of one whole file listing.
#pragma once

#include <string>

#include "listing/listing_run.h"

namespace tallier {

// Rewrites the listing `updatefname` line by line into its backup file and
// exchanges the two, so that the listing holds the new text and the backup
// the old. Test mode leaves the new text in the backup; the no-update mode
// writes nothing. Every mode counts the hits and makes the offers to the top
// table. Ends the caller's console line with the hits or "\tN/A"; a listing
// that cannot be read or whose new text cannot be written whole is left as
// it was.
//
// In the normal mode nothing is exchanged here: the new text is kept, flushed,
// in a file of its own and the exchange goes to run.results, for the commit
// of the run. A listing that exists, or is `named` (with -d), and cannot be
// rewritten has the counts of the run owed to it; one that changes while it
// is read is read again. A listing already rewritten in the run (the same
// file) is passed over.
void process_filelist(listing_run& run, std::string updatefname, bool named = false);

}  // namespace tallier

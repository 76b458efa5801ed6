// The rewriting of the file listings, one by one.
#pragma once

#include "core/count.h"
#include "listing/listing_job.h"
#include "listing/listing_run.h"

namespace tallier {

// Writes "■ Area: <shown>" and, unless the listing is excluded, rewrites it
// (which ends the line). The result is the listing's hits, 0 when it is
// excluded or left as it was.
count_t visit_listing(listing_run& run, const listing_job& job);

// Rewrites the listing line by line; its files are offered to the top table
// under its area unless it is top-ignored. In the normal mode the new text is
// kept in a new file beside the backup, on its way to disk, and the exchange that puts
// it in the listing's place goes to run.results for the commit of the run.
// Test mode writes the new text to the backup; the no-update mode writes
// nothing. Every mode counts the hits and makes the offers to the top table.
// Ends the caller's console line with the hits or "\tN/A"; a listing that
// cannot be read or whose new text cannot be written whole is left as it
// was and gives 0 hits, and when it exists, or was named with -d, the counts
// of the run are owed to it. One that changes while it is read is read
// again; one already rewritten in the run (the same file under another name)
// is passed over.
count_t rewrite_listing(listing_run& run, const listing_job& job);

}  // namespace tallier

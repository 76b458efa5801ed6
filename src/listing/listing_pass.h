// The rewriting of the file listings. Each listing's new text is made apart
// from the run (on a thread of its own when the system allows), and what it
// told and offered reaches the run in the listings' order, exactly as if
// they had been rewritten one by one.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "core/count.h"
#include "listing/listing_files.h"
#include "listing/listing_job.h"
#include "listing/listing_run.h"
#include "platform/console.h"
#include "top/top_offers.h"

namespace tallier {

// What the run knows of a listing before it is rewritten: its files and
// whether it exists, with its identity then.
struct listing_front {
  listing_files files;
  bool found = false;
  file_identity identity;
  std::pair<uint64_t, uint64_t> file() const { return {identity.device, identity.inode}; }
};

// A listing rewritten apart from the run, for the run to take in the
// listing's turn: what its rewrite told the console, the files it offers to
// the top table, and what the results are to hold of it.
struct listing_outcome {
  listing_outcome(const console& like, top_offers offers)
      : said(console::keeping(like)), offers(std::move(offers)) {}

  console said;
  top_offers offers;
  count_t hits = 0;
  bool opened = false;  // the listing could be opened (or it is its own backup)
  bool done = false;    // to be remembered as rewritten in this run
  bool owed = false;    // it exists (or was named) and keeps its old text
  bool counted_before = false;  // it holds a count field of an earlier run
  std::optional<pending_exchange> exchange;  // its new text, ready to be put in place
};

// Rewrites every listing of `jobs` in order, side by side when the env
// allows (env::concurrency): writes for each "■ Area: <shown>" and, unless it is excluded,
// what rewrite_listing writes. Returns the sum of the hits.
count_t rewrite_listings(listing_run& run, const std::vector<listing_job>& jobs);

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

// The parts of rewrite_listing. look_at_listing names the listing's files
// and counts it among the run's listings; done_under gives the area a
// listing found was rewritten under already in this run, or nullptr.
listing_front look_at_listing(listing_run& run, const listing_job& job);
const char* done_under(const listing_run& run, const listing_front& front);
// Rewrites the listing with a thread's `tools` and returns its outcome,
// which makes its offers to `offers` (kept, or made at once to the top table
// for a listing rewritten in its turn). It sees of the run only `view`, and
// changes nothing of it but through the env: safe on any thread while the
// run goes on, when the env allows.
listing_outcome rewrite_apart(const pass_view& view, rewrite_tools& tools, const listing_job& job,
                              const listing_front& front, top_offers offers);
// Takes the outcome into the run: its console text, its offers and its
// results. Returns its hits.
count_t settle_listing(listing_run& run, const listing_job& job, const listing_front& front,
                       listing_outcome& outcome);

}  // namespace tallier

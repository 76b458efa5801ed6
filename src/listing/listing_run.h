// What the listing pass works with during a run.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "collect/download_table.h"
#include "core/owed_ledger.h"
#include "core/settings.h"
#include "listing/line_rewriter.h"
#include "listing/pending_exchange.h"
#include "platform/console.h"
#include "platform/env.h"
#include "top/top_table.h"

namespace tallier {

// What the listing pass leaves for the commit of the run.
struct listing_results {
  // The listings whose new text lies ready in a file of its own, on its way
  // to disk: the commit makes it durable.
  std::vector<pending_exchange> exchanges;
  // Ledger sections of the listings whose counts could not be written.
  std::string owed;
  // The listings whose owed counts went into their new text, and those that
  // are owed the counts of this run.
  std::set<std::string> settled;
  std::set<std::string> owing;
  // Each listing rewritten, by device and inode: the area it was rewritten
  // under.
  std::map<std::pair<uint64_t, uint64_t>, std::string> done;
  size_t listings = 0;  // listings the pass set out to rewrite
  size_t opened = 0;    // of them, those that could be opened
  bool counted_before = false;  // one of them holds a count field of an earlier run
  // A listing that exists, or was named with -d, could not be rewritten.
  bool failed = false;
};

// What one thread rewrites listings with, kept from listing to listing.
struct listing_worker {
  explicit listing_worker(const settings& s) : rewriter(s) { rewritten.reserve(2 * max_entry_line); }

  line_rewriter rewriter;
  std::string rewritten;  // the line to write, reused from line to line
  // The buffers of the listing read and the new text written.
  std::vector<char> read_buffer;
  std::string write_buffer;
};

struct listing_run {
  listing_run(env& e, console& con, const settings& s, const download_table& downloads,
              top_table& top)
      : e(e), con(con), s(s), downloads(downloads), top(top) {}

  env& e;
  console& con;
  const settings& s;
  const download_table& downloads;
  top_table& top;
  const owed_ledger* ledger = nullptr;  // what earlier runs could not write
  listing_results results;
};

}  // namespace tallier

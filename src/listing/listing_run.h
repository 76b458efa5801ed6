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
#include "core/run_mode.h"
#include "core/settings.h"
#include "listing/line_rewriter.h"
#include "listing/pending_exchange.h"
#include "platform/console.h"
#include "platform/directory_readings.h"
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

// What a listing's rewrite may see of the pass, on whatever thread it runs:
// the same for every listing, and unchanged while the pass lasts. All of it
// is read-only but the env, through which the rewrite reads and writes the
// listing's own files (env::concurrency tells how many threads may call it
// at once).
struct pass_view {
  env& environment;
  const console& shown_on;  // the run's console, whose mark the rewrite's text takes
  const settings& config;
  const run_mode mode;
  const download_table& downloads;
  const owed_ledger* ledger;  // what earlier runs could not write, or nullptr
};

// What one thread rewrites listings with, kept from listing to listing.
struct rewrite_tools {
  explicit rewrite_tools(const settings& config) : rewriter(config) {}

  line_rewriter rewriter;
  // The buffers of the listing read and the new text written.
  std::vector<char> read_buffer;
  std::string write_buffer;
};

// The listing pass of a run: what its rewrites see, and what the run alone
// changes as it takes their outcomes in turn.
struct listing_run {
  listing_run(env& e, console& con, const settings& s, run_mode mode,
              const download_table& downloads, top_table& top, const owed_ledger* ledger)
      : view{e, con, s, mode, downloads, ledger}, con(con), top(top) {}
  // In the mode the settings give.
  listing_run(env& e, console& con, const settings& s, const download_table& downloads,
              top_table& top, const owed_ledger* ledger = nullptr)
      : listing_run(e, con, s, mode_of(s), downloads, top, ledger) {}

  const pass_view view;
  console& con;
  top_table& top;
  listing_results results;
  // The directories on the way to the listings' own, each read once for
  // the pass (the areas' directories lie under the same few).
  directory_readings directories;
};

}  // namespace tallier

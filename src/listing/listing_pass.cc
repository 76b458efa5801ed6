#include "listing/listing_pass.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "listing/listing_files.h"
#include "listing/rewrite_queue.h"
#include "platform/dos_path.h"
#include "platform/dos_text.h"
#include "platform/thread_count.h"

namespace tallier {
namespace {

// One listing being rewritten on some thread: what it sees of the pass, its
// thread's tools, and what it tells and offers, kept for its turn.
struct listing_rewrite {
  const pass_view& view;
  rewrite_tools& tools;
  listing_outcome& outcome;
};

// Writes every line of the listing, rewritten, to `writer` (when there is
// one).
void rewrite_lines(listing_rewrite& r, listing_state& state, dos_text_reader& reader,
                   dos_text_writer* writer) {
  line_rewriter& rewriter = r.tools.rewriter;
  if (r.view.mode.strips()) {
    rewriter.strip_lines(reader, writer, state);
  } else {
    rewriter.count_lines(reader, writer, r.view.downloads, r.outcome.offers, state);
  }
}

void not_available(listing_rewrite& r, std::string_view message, const std::string& name,
                   const std::string& host, const io_status& status) {
  r.outcome.said.out("\tN/A\n");
  report_file_error(r.outcome.said, r.view.environment, std::string(message) + name, name, host, status);
}

// A listing rewritten once more when it changed while it was read.
constexpr int rewrite_tries = 3;

// The counts of the whole download table, for a listing that could not be
// read: whatever of it the listing holds is what it should have received.
owed_counts whole_table(const download_table& downloads) {
  owed_counts counts;
  downloads.for_each_group([&](std::string_view name, count_t count) {
    if (count > 0) add_owed(counts, name, count);
  });
  return counts;
}

// The listing exists (or was named) and could not be rewritten: the counts
// of the run are owed to it.
void not_rewritten(listing_run& run, const listing_files& f) {
  run.results.failed = true;
  // Named twice, it is owed once.
  if (!run.view.mode.commits() || !run.results.owing.insert(f.listing_host).second) return;
  owed_ledger::append_section(run.results.owed, f.listing_host, whole_table(run.view.downloads));
}

// How a rewrite ended: `changed` when the listing changed while it was read,
// every time it was read.
enum class rewrite_result { unopened, missing, failed, changed, done };

// A count as a dry run shows it: "none" for an entry without a field.
std::string count_text(const std::optional<count_t>& count) {
  return count ? std::to_string(*count) : "none";
}

// The entries whose counts a dry run found to change, one a line, old and
// new.
void report_changes(console& con, const std::vector<count_change>& changes) {
  for (const count_change& c : changes) {
    con.out("      %-12s %10s -> %s\n", c.name.c_str(), count_text(c.before).c_str(), count_text(c.after).c_str());
  }
}

// Whether a listing that cannot be opened is there at all: a missing file
// (or a directory named as one) is an empty area.
bool is_missing(const io_status& status) {
  return status.error == ENOENT || status.error == ENOTDIR || status.error == EISDIR;
}

// One reading and rewriting of the listing into `out`, when the mode writes
// listings; a run that commits keeps the new text in a file of its own, test
// mode puts it under the backup's name. Reports what fails.
rewrite_result rewrite_once(listing_rewrite& r, listing_state& state, const listing_files& f,
                            std::optional<text_file_replacement>& out) {
  env& e = r.view.environment;
  console& con = r.outcome.said;
  std::unique_ptr<sequential_file> in;
  const io_status opened = f.followed.ok() ? e.open_sequential(f.listing_host, &in) : f.followed;
  if (!opened.ok()) {
    con.out("\tN/A\n");
    con.err("\t* Unable to open: %s!\n", f.listing.c_str());
    explain_file_error(con, e, f.listing, f.listing_host, opened);
    return is_missing(opened) ? rewrite_result::missing : rewrite_result::unopened;
  }
  // The new text goes to a new file beside the backup, which takes the
  // backup's name once it is whole on disk: until then the backup keeps
  // what it held.
  if (r.view.mode.writes_listings()) {
    // The new text takes the permission bits, owner and group of the
    // listing read (as the open file tells them, else as its name does).
    if (file_attributes read; in->attributes(&read).ok()) {
      out.emplace(e, f.backup_host, read, r.tools.write_buffer);
    } else {
      out.emplace(e, f.backup_host, f.listing_host, r.tools.write_buffer);
    }
    if (const io_status created = out->open(); !created.ok()) {
      con.out("\tN/A\n");
      con.err("\t* Unable to open: %s for output!\n", f.backup.c_str());
      explain_file_error(con, e, f.backup, f.backup_host, created);
      return rewrite_result::failed;
    }
  }
  dos_text_reader reader(*in, r.tools.read_buffer);
  rewrite_lines(r, state, reader, out ? &out->writer() : nullptr);
  // A Ctrl-Z ends the text that is rewritten; what follows it is kept.
  if (out) out->writer().write_bytes(reader.rest_after_ctrl_z());
  if (!reader.status().ok()) {
    not_available(r, "\t* Unable to read: ", f.listing, f.listing_host, reader.status());
    return rewrite_result::failed;
  }
  const io_status written = !out                    ? io_status::success()
                            : r.view.mode.commits() ? out->keep()
                                                    : out->commit();
  if (!written.ok()) {
    not_available(r, "\t* Unable to write: ", f.backup, f.backup_host, written);
    return rewrite_result::failed;
  }
  return rewrite_result::done;
}

}  // namespace

listing_front look_at_listing(listing_run& run, const listing_job& job) {
  listing_front front;
  std::string listing = job.listing;
  env& e = run.view.environment;
  front.files = name_listing_files(e, run.directories, listing);
  ++run.results.listings;
  // A listing that is no link was seen as it was named.
  if (front.files.named) {
    front.identity = *front.files.named;
    front.found = true;
  } else {
    front.found = e.identify(front.files.listing_host, &front.identity).ok();
  }
  return front;
}

namespace {

// A listing its rewrite would harm is refused and keeps its text: one named
// like its backup or swap file, which its own rewrite would overwrite, and
// one with other names. True when it is refused.
bool refused(listing_rewrite& r, const listing_front& front) {
  const listing_files& f = front.files;
  if (!front.found) return false;
  listing_outcome& o = r.outcome;
  const run_mode mode = r.view.mode;
  const bool own_backup = mode.writes_listings() && is_the_listing(f, f.backup, f.backup_host);
  if (own_backup || (mode.commits() && is_the_listing(f, f.swap, f.swap_host))) {
    not_available(r, "\t* Unable to write: ", own_backup ? f.backup : f.swap,
                  own_backup ? f.backup_host : f.swap_host, io_status{EINVAL});
  } else if (mode.commits() && front.identity.links > 1) {
    // The exchange would move one name of a file that has others: they
    // would keep the old text, which becomes the backup, for good.
    o.said.out("\tN/A\n");
    o.said.err("\t* Listing has %llu names (hard links), not rewritten: %s\n",
               static_cast<unsigned long long>(front.identity.links), f.listing.c_str());
    o.said.err("  make the other names symbolic links to it; its counts are kept for the next run\n");
  } else {
    return false;
  }
  o.opened = true;
  o.done = true;
  o.owed = true;
  return true;
}

// Rewrites the listing into `out` until the text read is the listing's text
// still, a few times at most; `seen` is the listing's version before, and
// becomes the one the text was read from. What it receives goes to `given`.
rewrite_result rewrite_unchanged(listing_rewrite& r, listing_state& state, const listing_files& f,
                                 std::optional<text_file_replacement>& out, owed_counts& given,
                                 file_identity& seen) {
  env& e = r.view.environment;
  const run_mode mode = r.view.mode;
  rewrite_result result = rewrite_result::failed;
  bool changed = false;
  for (int attempt = 0; attempt < rewrite_tries; ++attempt) {
    if (changed) {
      // The same entries again: their offers to the top table were made.
      state.hits = 0;
      state.feeds_top = false;
      given.clear();
      if (state.changes != nullptr) state.changes->clear();
      e.remove(out->new_path());
      out.reset();
    }
    changed = false;
    result = rewrite_once(r, state, f, out);
    // The text read must be the listing's text still: an entry appended
    // meanwhile (an upload) would be lost by the exchange.
    file_identity now;
    if (result != rewrite_result::done || !mode.commits() ||
        (e.identify(f.listing_host, &now).ok() && now.same_version(seen))) {
      break;
    }
    seen = now;
    changed = true;
  }
  if (changed) {
    e.remove(out->new_path());
    r.outcome.said.out("\tN/A\n");
    r.outcome.said.err("\t* Changed while it was read: %s\n", f.listing.c_str());
    return rewrite_result::changed;
  }
  return result;
}

// The exchange that puts the new text, whole in `prepared`, in the
// listing's place, with what the listing received; none, reported, when the
// new file cannot be told.
std::optional<pending_exchange> exchange_of(listing_rewrite& r, const listing_files& f,
                                            const std::string& prepared, const owed_counts& given,
                                            const file_identity& seen) {
  env& e = r.view.environment;
  pending_exchange x;
  x.old_listing = seen;
  x.listing = f.listing_host;
  x.backup = f.backup_host;
  x.swap = f.swap_host;
  x.prepared = prepared;
  x.listing_name = f.listing;
  x.backup_name = f.backup;
  x.remove_backup = r.view.config.delete_backups;
  owed_ledger::append_section(x.owed, f.listing_host, given);
  if (const io_status id = e.identify(x.prepared, &x.new_listing); !id.ok()) {
    report_file_error(r.outcome.said, e, "\t* Unable to write: " + f.backup, f.backup, x.prepared, id);
    e.remove(x.prepared);
    return std::nullopt;
  }
  return x;
}

}  // namespace

listing_outcome rewrite_apart(const pass_view& view, rewrite_tools& tools, const listing_job& job,
                              const listing_front& front, top_offers offers) {
  listing_outcome o(view.shown_on, std::move(offers));
  listing_rewrite r{view, tools, o};
  const listing_files& f = front.files;
  if (refused(r, front)) return o;

  // The counts owed to the listing are added to it; what it receives is kept
  // in case the new text cannot be put in place.
  listing_state state{job.feeds_top};
  owed_counts given;
  state.owed = view.ledger != nullptr ? view.ledger->owed_to(f.listing_host) : nullptr;
  state.given = view.mode.commits() ? &given : nullptr;
  std::vector<count_change> changes;
  state.changes = view.mode.dry() ? &changes : nullptr;
  std::optional<text_file_replacement> out;
  file_identity seen = front.identity;
  const rewrite_result result = rewrite_unchanged(r, state, f, out, given, seen);
  o.counted_before = state.counted_before;
  o.done = front.found && result != rewrite_result::missing;
  o.opened = result != rewrite_result::unopened && result != rewrite_result::missing;
  if (result != rewrite_result::done) {
    o.owed = result != rewrite_result::missing || job.named;
    return o;
  }

  if (view.mode.strips()) {
    o.said.out("%5u count(s) removed.\n", state.hits);
  } else {
    o.said.out("%5u file(s) hit.\n", state.hits);
  }
  report_changes(o.said, changes);
  o.hits = state.hits;
  if (!view.mode.commits()) return o;
  o.exchange = exchange_of(r, f, out->new_path(), given, seen);
  o.owed = !o.exchange;
  return o;
}

count_t settle_listing(listing_run& run, const listing_job& job, const listing_front& front,
                       listing_outcome& o) {
  o.said.pass_on(run.con);
  o.offers.make_to(run.top, job.area);
  if (o.opened) ++run.results.opened;
  run.results.counted_before = run.results.counted_before || o.counted_before;
  if (o.done) run.results.done.emplace(front.file(), job.area);
  if (o.owed) not_rewritten(run, front.files);
  if (o.exchange) {
    run.results.settled.insert(front.files.listing_host);
    run.results.exchanges.push_back(std::move(*o.exchange));
  }
  return o.hits;
}

namespace {

// The start of a listing's turn: "■ Area: <shown>" and, for a listing that
// is excluded or was rewritten already in the run (under `done_area`), the
// rest of its line. False for a listing to rewrite.
bool passed_over(listing_run& run, const listing_job& job, const char* done_area) {
  run.con.progress("Area: %s", job.shown.c_str());
  if (job.excluded) {
    run.con.out("      Excluded.\n");
    return true;
  }
  if (done_area != nullptr) {
    run.con.out("      Already done under: %s\n", done_area);
    return true;
  }
  return false;
}

// A listing rewritten in its turn: its offers go to the top table at once.
count_t rewrite_now(listing_run& run, rewrite_tools& tools, const listing_job& job,
                    const listing_front& front) {
  listing_outcome o = rewrite_apart(run.view, tools, job, front, top_offers(run.top, job.area));
  return settle_listing(run, job, front, o);
}

count_t rewrite_one_by_one(listing_run& run, const std::vector<listing_job>& jobs) {
  rewrite_tools tools(run.view.config);
  count_t hits = 0;
  for (const listing_job& job : jobs) {
    listing_front front;
    if (!job.excluded) front = look_at_listing(run, job);
    if (passed_over(run, job, job.excluded ? nullptr : done_under(run, front))) continue;
    hits = saturating_add(hits, rewrite_now(run, tools, job, front));
  }
  return hits;
}

// A listing between its look and its turn.
struct turn {
  const listing_job* job;
  listing_front front;
  const char* done_area = nullptr;  // rewritten already in the run, under this area
  bool given = false;               // handed to the threads
};

count_t rewrite_side_by_side(listing_run& run, const std::vector<listing_job>& jobs,
                             size_t threads) {
  count_t hits = 0;
  std::deque<turn> turns;  // in the listings' order, outliving the queue
  rewrite_queue queue(run.view, threads);
  auto take_oldest = [&] {
    turn& t = turns.front();
    if (!passed_over(run, *t.job, t.done_area)) {
      listing_outcome o = queue.take();
      hits = saturating_add(hits, settle_listing(run, *t.job, t.front, o));
    }
    turns.pop_front();
  };
  // Enough in hand that no thread waits for the run to take an outcome.
  const size_t most_in_hand = queue.threads() + 1;
  for (const listing_job& job : jobs) {
    while (turns.size() >= most_in_hand) take_oldest();
    turn& t = turns.emplace_back(turn{&job, {}});
    if (job.excluded) continue;
    t.front = look_at_listing(run, job);
    // The same file handed over before must have its turn first, so that
    // it counts as done.
    const auto same_file = [&](const turn& other) {
      return other.given && other.front.found && other.front.file() == t.front.file();
    };
    if (t.front.found && std::any_of(turns.begin(), turns.end() - 1, same_file)) {
      while (turns.size() > 1) take_oldest();
    }
    t.done_area = done_under(run, t.front);
    if (t.done_area != nullptr) continue;
    t.given = true;
    queue.give(job, t.front, run.top.lowest_count());
  }
  while (!turns.empty()) take_oldest();
  return hits;
}

}  // namespace

count_t rewrite_listings(listing_run& run, const std::vector<listing_job>& jobs) {
  const size_t threads = rewriting_threads(run.view.environment.concurrency(), jobs.size());
  // Test mode puts each new text in place as it is made (under the backup
  // name, which two listings of one directory may share): one by one, so
  // that the later listing's text is the one that stays.
  if (threads < 2 || run.view.mode.changes == run_changes::backups) return rewrite_one_by_one(run, jobs);
  return rewrite_side_by_side(run, jobs, threads);
}

count_t rewrite_listing(listing_run& run, const listing_job& job) {
  const listing_front front = look_at_listing(run, job);
  if (const char* area = done_under(run, front)) {
    run.con.out("      Already done under: %s\n", area);
    return 0;
  }
  rewrite_tools tools(run.view.config);
  return rewrite_now(run, tools, job, front);
}

const char* done_under(const listing_run& run, const listing_front& front) {
  if (!front.found) return nullptr;
  const auto done = run.results.done.find(front.file());
  return done == run.results.done.end() ? nullptr : done->second.c_str();
}

}  // namespace tallier

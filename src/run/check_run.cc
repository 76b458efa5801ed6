#include "run/check_run.h"

#include <cerrno>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "collect/download_table.h"
#include "collect/status_file.h"
#include "commit/commit_files.h"
#include "core/run_mode.h"
#include "listing/area_walk.h"
#include "listing/include_list.h"
#include "listing/listing_pass.h"
#include "listing/listing_run.h"
#include "top/top_table.h"
#include "platform/dos_path.h"
#include "platform/host_directory.h"

namespace tallier {
namespace {

// What a run needs of a path.
enum class need {
  read,         // a file it reads
  rewrite,      // a listing: read, and its new text made beside it
  read_or_new,  // the status file: read when there, made beside it
  write,        // a file it writes whole, made beside it
  append,       // the download log: added to, or made
  beside,       // the files beside the status file: made in its directory
};

class checker {
 public:
  checker(env& e, console& con) : environment_(e), console_(con) {}

  // One line: what the path is, the DOS path, its host path and its state.
  void look_at(const char* what, const std::string& dos, need n, bool missing_is_fine = false) {
    drives_.insert(drive_of(dos));
    const std::string host = host_path(environment_, dos);
    // Shown whole: a relative path depends on the directory a run starts in.
    const std::string shown = host.empty() ? "(none)" : absolute_host_path(environment_, host);
    std::string state;
    const bool ok = host.empty() ? refused(dos, &state) : state_of(host, n, missing_is_fine, &state);
    if (!ok) ++problems_;
    console_.out("  %-17s %s\n  %17s -> %s: %s\n", what, dos.c_str(), "", shown.c_str(), state.c_str());
  }

  // The drive variables of the drives the paths lie on.
  void report_drives() {
    for (const char drive : drives_) {
      if (drive == 0) continue;
      const std::string variable = drive_variable(drive);
      const char* value = environment_.get_env(variable.c_str());
      if (value != nullptr) {
        console_.out("  Drive %c:          %s=%s\n", drive, variable.c_str(), value);
      } else {
        console_.out("  Drive %c:          %s is not set\n", drive, variable.c_str());
      }
    }
  }

  // The status file is not there, and the listings hold counts: a run
  // would refuse to save.
  void status_file_elsewhere() { status_file_elsewhere_ = true; }
  void problem() { ++problems_; }
  size_t problems() const { return problems_; }

 private:
  bool refused(const std::string& dos, std::string* state) const {
    *state = "drive not mapped: set " + drive_variable(drive_of(dos));
    return false;
  }

  bool readable(const std::string& host, std::string* state) {
    std::unique_ptr<sequential_file> file;
    const io_status opened = environment_.open_sequential(host, &file);
    *state = opened.ok() ? "readable" : opened.text();
    return opened.ok();
  }

  bool directory_writable(const std::string& host, std::string* state) {
    const io_status writable = environment_.may_write(directory_to_open(host));
    *state += writable.ok() ? "directory writable" : "directory not writable: " + writable.text();
    return writable.ok();
  }

  bool state_of(const std::string& host, need n, bool missing_is_fine, std::string* state) {
    const bool there = environment_.exists(host);
    if (!there && n != need::write && n != need::append && n != need::beside) {
      if (n == need::read_or_new && status_file_elsewhere_) {
        *state = "not there, but the listings hold counts of earlier runs: a run would save nothing";
        return false;
      }
      if (n == need::read_or_new) {
        *state = "not there: a first run counts every download in the logs; ";
        return directory_writable(host, state);
      }
      *state = missing_is_fine ? "not there: passed over" : "not there";
      return missing_is_fine;
    }
    switch (n) {
      case need::read:
        return readable(host, state);
      case need::rewrite:
      case need::read_or_new: {
        if (!readable(host, state)) return false;
        *state += ", ";
        return directory_writable(host, state);
      }
      case need::append:
        if (there) {
          const io_status writable = environment_.may_write(host);
          *state = writable.ok() ? "writable" : "not writable: " + writable.text();
          return writable.ok();
        }
        [[fallthrough]];
      case need::write:
      case need::beside:
        return directory_writable(host, state);
    }
    return false;
  }

  env& environment_;
  console& console_;
  size_t problems_ = 0;
  bool status_file_elsewhere_ = false;
  std::set<char> drives_;
};

// Whether a run would find no status file beside listings that hold counts
// of earlier runs, and so save nothing: the run's own reading of the status
// file and of the listings, as a dry run makes it with no downloads, told
// to no one.
bool run_would_save_nothing(env& e, const console& con, const settings& s,
                            const std::vector<listing_job>& jobs) {
  console untold = console::keeping(con);
  const saved_times times = read_status_file(e, untold, s);
  if (!times.missing) return false;
  const download_table no_downloads(1);
  top_table top(s.top_size);
  listing_run pass(e, untold, s, run_mode{run_task::count, run_changes::nothing}, no_downloads, top,
                   nullptr);
  rewrite_listings(pass, jobs);
  return status_file_elsewhere(times, pass.results.counted_before);
}

}  // namespace

exit_status check_configuration(env& e, console& con, const settings& s, run_mode mode,
                                bool unknown_words) {
  checker c(e, con);
  con.progress("Checking the files of a run; nothing is written, created or locked.\n");
  if (e.exists(host_path(e, s.config_file))) {
    c.look_at("Config file", s.config_file, need::read);
  } else {
    c.look_at("Config file", s.config_file, need::read, !s.config_named);
  }
  // The listings first, as a run finds them, so that the status file's line
  // can tell whether a run would take a missing one for a first run; what
  // the area file's walk tells is shown under the area file.
  const bool walks_area_file = s.walk_area_file && !s.listings_named();
  console walk_said = console::keeping(con);
  std::vector<listing_job> jobs;
  if (walks_area_file) {
    area_walk walk = area_listings(e, walk_said, s);
    if (!walk.whole) c.problem();
    jobs = std::move(walk.jobs);
  }
  for (listing_job& job : included_listings(s)) jobs.push_back(std::move(job));
  const bool saves_nothing = !mode.strips() && run_would_save_nothing(e, con, s, jobs);
  if (saves_nothing) c.status_file_elsewhere();

  if (!mode.strips()) {
    if (!s.skip_user_log) c.look_at("User log", s.user_log, need::read);
    if (s.mailer != mailer_type::none) c.look_at("Mailer log", s.mailer_log, need::read);
    c.look_at("Status file", s.status_file, need::read_or_new);
  }
  const commit_files beside = beside_status_file(e, s);
  c.look_at("Lock file", beside.lock, need::beside);

  if (walks_area_file) c.look_at("Area file", s.area_file, need::read);
  walk_said.pass_on(con);
  for (const listing_job& job : jobs) {
    if (job.excluded) continue;
    // An area whose listing is not there is an empty area; a listing named
    // with -d must be there.
    c.look_at("Listing", job.listing, need::rewrite, !job.named);
  }

  if (!mode.strips()) {
    c.look_at("Top list", s.top_report, need::write);
    if (!s.top_ansi.empty()) c.look_at("ANSI top list", s.top_ansi, need::write);
    if (!s.top_html.empty()) c.look_at("HTML top list", s.top_html, need::write);
    if (!s.download_log.empty()) c.look_at("Download log", s.download_log, need::append);
    for (const std::string& list : s.top_ignore_lists) c.look_at("Top ignore list", list, need::read);
  }
  c.report_drives();
  if (unknown_words) {
    con.out("  Unknown words named above: a run would stop before it does anything.\n");
    c.problem();
  }
  if (saves_nothing) report_status_file_elsewhere(e, con, s, "* A run would save nothing");
  if (c.problems() == 0) {
    con.progress("Check passed: a run would find everything it needs.\n");
    return exit_status::done;
  }
  con.err("* Check failed: %zu thing(s) a run needs are missing or not as it needs them.\n",
          c.problems());
  return exit_status::fatal;
}

}  // namespace tallier

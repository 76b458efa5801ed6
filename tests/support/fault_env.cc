/*
 * Passes file operations on to a wrapped environment while logging them by kind and path, and
 * makes a chosen one fail with a chosen error. Path operations ask fault_env::count first and
 * reach the target only if it agrees. Opens go through open_counted, which hands back a file
 * wrapper that reports its own operations to the same count, so one sequence runs across all files
 * and paths. The wrappers keep a reference to the fault_env, which must therefore outlive every
 * file opened through it.
 */
#include "fault_env.h"

#include <algorithm>
#include <cerrno>

namespace tallier {
namespace {

class fault_sequential_file : public sequential_file {
 public:
  fault_sequential_file(fault_env& e, std::string path, std::unique_ptr<sequential_file> f)
      : e_(e), path_(std::move(path)), f_(std::move(f)) {}
  // Clears the byte count first, so a read refused by the fault reports no data. Bytes are
  // recorded only for reads that reached the real file.
  io_status read(char* buf, size_t n, size_t* got) override {
    *got = 0;
    io_status s = e_.count("read", path_);
    if (!s.ok()) return s;
    s = f_->read(buf, n, got);
    e_.record_bytes(*got);
    return s;
  }
  // Not counted, so it neither appears in the log nor shifts which operation the fault hits.
  io_status attributes(file_attributes* a) override { return f_->attributes(a); }

 private:
  fault_env& e_;
  std::string path_;
  std::unique_ptr<sequential_file> f_;
};

class fault_random_access_file : public random_access_file {
 public:
  fault_random_access_file(fault_env& e, std::string path, std::unique_ptr<random_access_file> f)
      : e_(e), path_(std::move(path)), f_(std::move(f)) {}
  io_status read_at(uint64_t offset, size_t n, char* buf, size_t* got) override {
    *got = 0;
    io_status s = e_.count("read", path_);
    if (!s.ok()) return s;
    s = f_->read_at(offset, n, buf, got);
    e_.record_bytes(*got);
    return s;
  }
  io_status size(uint64_t* bytes) override {
    io_status s = e_.count("size", path_);
    return s.ok() ? f_->size(bytes) : s;
  }

 private:
  fault_env& e_;
  std::string path_;
  std::unique_ptr<random_access_file> f_;
};

class fault_writable_file : public writable_file {
 public:
  fault_writable_file(fault_env& e, std::string path, std::unique_ptr<writable_file> f)
      : e_(e), path_(std::move(path)), f_(std::move(f)) {}
  // A refused append still changes the file: of 5 bytes the first 2 are written, of 1 byte none.
  // The result of that partial write is dropped, since the caller gets the injected error either
  // way.
  io_status append(std::string_view data) override {
    io_status s = e_.count("append", path_);
    if (!s.ok()) {
      // A full disk takes part of the data before it refuses the rest.
      f_->append(data.substr(0, data.size() / 2));
      return s;
    }
    return f_->append(data);
  }
  io_status flush() override {
    io_status s = e_.count("flush", path_);
    return s.ok() ? f_->flush() : s;
  }
  io_status sync() override {
    io_status s = e_.count("sync", path_);
    return s.ok() ? f_->sync() : s;
  }
  // Returns nothing, so a fault could not be reported here; it goes straight through uncounted.
  void start_sync() override { f_->start_sync(); }
  io_status close() override {
    io_status s = e_.count("close", path_);
    // The descriptor is released even when closing reports an error.
    io_status closed = f_->close();
    // The injected error wins over whatever the real close returned.
    return s.ok() ? closed : s;
  }

 private:
  fault_env& e_;
  std::string path_;
  std::unique_ptr<writable_file> f_;
};

// Counts an open, and wraps the file it gives so that its operations count
// too.
template <typename counted_file, typename file_type, typename opener>
io_status open_counted(fault_env& e, std::string_view kind, const std::string& path,
                       std::unique_ptr<file_type>* file, opener open) {
  // Counted before the real open, so a refused create leaves no file behind. On any failure the
  // caller's pointer is left as it was.
  io_status s = e.count(kind, path);
  if (!s.ok()) return s;
  std::unique_ptr<file_type> inner;
  s = open(&inner);
  if (s.ok()) *file = std::make_unique<counted_file>(e, path, std::move(inner));
  return s;
}

}  // namespace

fault_env::fault_env(env& target, fault f, bool no_exchange)
    : env_wrapper(target), fault_(f), no_exchange_(no_exchange) {}

// Logs the operation, then decides its fate; refused ones are logged too. An empty fault kind
// matches every operation. The match counter is raised before the comparison, so nth counts from
// 1: with kind "sync" and nth 2, the first sync passes and the second fails. Without crash, later
// operations succeed again because the counter has moved past nth; with crash, everything counted
// afterwards fails with the same error, whatever its kind.
io_status fault_env::count(std::string_view kind, const std::string& path) {
  operations_.push_back({std::string(kind), path, 0});
  if (failed_ && fault_.crash) return io_status{fault_.error};
  if (fault_.kind.empty() || fault_.kind == kind) {
    if (++matched_ == fault_.nth) {
      failed_ = true;
      return io_status{fault_.error};
    }
  }
  return {};
}

// Counts attempts, including those the fault refused.
size_t fault_env::made(std::string_view kind) const {
  return static_cast<size_t>(std::count_if(operations_.begin(), operations_.end(),
                                           [&](const file_operation& op) { return op.kind == kind; }));
}

io_status fault_env::open_sequential(const std::string& p, std::unique_ptr<sequential_file>* f) {
  return open_counted<fault_sequential_file>(*this, "open", p, f,
                                             [&](auto* inner) { return target_.open_sequential(p, inner); });
}

// Shares the kind "open" with the other opens, so nth runs over all of them together.
io_status fault_env::open_private(const std::string& p, std::unique_ptr<sequential_file>* f) {
  return open_counted<fault_sequential_file>(*this, "open", p, f,
                                             [&](auto* inner) { return target_.open_private(p, inner); });
}

io_status fault_env::open_random(const std::string& p, std::unique_ptr<random_access_file>* f) {
  return open_counted<fault_random_access_file>(*this, "open", p, f,
                                                [&](auto* inner) { return target_.open_random(p, inner); });
}

io_status fault_env::create_unique(const std::string& beside, const file_attributes* like,
                                   std::unique_ptr<writable_file>* f, std::string* created) {
  // Logged under the path given in beside, as are the later operations on the new file; the name
  // actually made is known only through created.
  return open_counted<fault_writable_file>(*this, "create", beside, f, [&](auto* inner) {
    return target_.create_unique(beside, like, inner, created);
  });
}

io_status fault_env::open_append(const std::string& p, std::unique_ptr<writable_file>* f) {
  return open_counted<fault_writable_file>(*this, "open", p, f,
                                           [&](auto* inner) { return target_.open_append(p, inner); });
}

io_status fault_env::rename_no_replace(const std::string& a, const std::string& b) {
  io_status s = count("rename", a + " -> " + b);
  return s.ok() ? target_.rename_no_replace(a, b) : s;
}

io_status fault_env::rename_replace(const std::string& a, const std::string& b) {
  io_status s = count("replace", a + " -> " + b);
  return s.ok() ? target_.rename_replace(a, b) : s;
}

io_status fault_env::exchange(const std::string& a, const std::string& b) {
  // Answers as Linux does when a file system cannot swap two names. This comes before the count,
  // so the attempt is not logged and uses up no match.
  if (no_exchange_) return io_status{EINVAL};
  io_status s = count("exchange", a + " <-> " + b);
  return s.ok() ? target_.exchange(a, b) : s;
}

// Counted as "replace" like the flushed form, so a fault hits whichever of the two the caller
// uses.
io_status fault_env::rename_replace_unflushed(const std::string& a, const std::string& b) {
  io_status s = count("replace", a + " -> " + b);
  return s.ok() ? target_.rename_replace_unflushed(a, b) : s;
}

io_status fault_env::exchange_unflushed(const std::string& a, const std::string& b) {
  if (no_exchange_) return io_status{EINVAL};
  io_status s = count("exchange", a + " <-> " + b);
  return s.ok() ? target_.exchange_unflushed(a, b) : s;
}

io_status fault_env::sync_file(const std::string& p) {
  io_status s = count("sync", p);
  return s.ok() ? target_.sync_file(p) : s;
}

// Counts each path as a sync of its own, then sends those that passed to the target in one batch.
// places maps batch positions back to the caller's: if b fails among a, b, c, the batch is a, c
// and places is 0, 2, so synced[1] lands in results[2]. This relies on the target giving one
// result per path, in order.
void fault_env::sync_files(const std::vector<std::string>& paths, std::vector<io_status>* results) {
  results->clear();
  std::vector<std::string> passed;
  std::vector<size_t> places;
  for (const std::string& p : paths) {
    results->push_back(count("sync", p));
    if (!results->back().ok()) continue;
    passed.push_back(p);
    places.push_back(results->size() - 1);
  }
  std::vector<io_status> synced;
  target_.sync_files(passed, &synced);
  for (size_t i = 0; i < places.size(); ++i) (*results)[places[i]] = synced[i];
}

io_status fault_env::remove(const std::string& p) {
  io_status s = count("remove", p);
  return s.ok() ? target_.remove(p) : s;
}

// Counted under the kind "stat", which is the name a fault must use to hit it.
io_status fault_env::identify(const std::string& p, file_identity* id) {
  io_status s = count("stat", p);
  return s.ok() ? target_.identify(p, id) : s;
}

namespace {

// A run stopped by a fault lets its lock go as a run that came to its end
// does: the lock it hands on says its holder may have been killed, so the
// next run tidies up as after a kill.
class stopped_run_lock : public file_lock {
 public:
  explicit stopped_run_lock(std::unique_ptr<file_lock> held) : held_(std::move(held)) {}
  bool last_holder_unfinished() const override { return true; }

 private:
  // Keeps the real lock held for as long as this wrapper lives.
  std::unique_ptr<file_lock> held_;
};

}  // namespace

io_status fault_env::lock_file(const std::string& p, std::unique_ptr<file_lock>* l) {
  io_status s = count("lock", p);
  if (s.ok()) s = target_.lock_file(p, l);
  // The real lock is moved into the wrapper before the caller's pointer is overwritten, so it is
  // never let go in between.
  if (s.ok()) *l = std::make_unique<stopped_run_lock>(std::move(*l));
  return s;
}

}  // namespace tallier

// The platform seam: every file, clock and memory operation of a run goes
// through an env, so that tests can replace it (for example to make a write
// fail as on a full disk). Paths here are host paths; the DOS names of the
// board are mapped by dos_path.h.
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io_status.h"

namespace tallier {

// The permission bits, owner and group of a file, and whether it is a
// regular file.
struct file_attributes {
  unsigned mode = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
  bool regular = false;
  // Given to create_unique: the new file keeps the owner and group it was
  // created with, whoever runs the program.
  bool keep_creator = false;
};

class sequential_file {
 public:
  virtual ~sequential_file() = default;
  // Reads up to n bytes; *got is 0 at the end of the file.
  virtual io_status read(char* buf, size_t n, size_t* got) = 0;
  // The attributes of the file opened, as env::attributes gives them for
  // its path, without asking the path again; ENOSYS where the file cannot
  // tell.
  virtual io_status attributes(file_attributes* a) {
    (void)a;
    return io_status{ENOSYS};
  }
};

class random_access_file {
 public:
  virtual ~random_access_file() = default;
  // Reads up to n bytes at offset; fewer at the end of the file.
  virtual io_status read_at(uint64_t offset, size_t n, char* buf, size_t* got) = 0;
  virtual io_status size(uint64_t* bytes) = 0;
};

// What create_unique gives a file that only the user of the run may read or
// write: a file that says what a run changes.
inline constexpr file_attributes private_file{0600, 0, 0, true, true};

class writable_file {
 public:
  virtual ~writable_file() = default;
  virtual io_status append(std::string_view data) = 0;
  // Hands everything appended to the system.
  virtual io_status flush() = 0;
  // Makes the written text durable (fsync).
  virtual io_status sync() = 0;
  // Starts writing the text to disk without waiting for it, so that the
  // env::sync_file that makes it durable later finds it written; nothing
  // where the system cannot.
  virtual void start_sync() {}
  virtual io_status close() = 0;
};

// What tells one file from another and one version of a file from the next:
// an exchange or rename keeps device and inode, an append changes the size
// and modification time.
struct file_identity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  // The names a regular file has (hard links; 1 for anything else): an
  // exchange moves only one of them.
  uint64_t links = 1;

  // The same file, whatever has been written to it since.
  bool same_file(const file_identity& o) const { return device == o.device && inode == o.inode; }
  // The same file, unchanged.
  bool same_version(const file_identity& o) const {
    return same_file(o) && size == o.size && mtime_ns == o.mtime_ns;
  }
};

// An exclusive lock on a file, held until the object goes. The lock file
// also tells whether the run that held it last came to its end: the lock is
// marked while it is held and the mark is cleared when it is let go, so a
// mark found on taking it is a run that was killed.
class file_lock {
 public:
  virtual ~file_lock() = default;
  // True when the last holder did not come to its end. A lock that keeps no
  // mark cannot tell, and says true.
  virtual bool last_holder_unfinished() const { return true; }
};

class env {
 public:
  virtual ~env() = default;

  virtual io_status open_sequential(const std::string& path,
                                    std::unique_ptr<sequential_file>* file) = 0;
  virtual io_status open_random(const std::string& path,
                                std::unique_ptr<random_access_file>* file) = 0;
  // Opens a file to read that only the user of the run can have written: a
  // regular file, not a link, owned by the effective user and writable by
  // no group or other user. Anything else is refused (io_status::not_private)
  // and left as it is.
  virtual io_status open_private(const std::string& path,
                                 std::unique_ptr<sequential_file>* file) = 0;
  // Creates a new, empty file under a name that nothing had, in the
  // directory of `beside` (its name and a unique ending): never a link or a
  // file that someone else put there. The file takes the permission bits of
  // `like` and, when run as root, its owner and group, set on the open file;
  // without `like` the bits of a new file. *created receives its path.
  virtual io_status create_unique(const std::string& beside, const file_attributes* like,
                                  std::unique_ptr<writable_file>* file, std::string* created) = 0;

  // Opens a file to add to its end, through its links; a missing one is
  // created new, never through a dangling link. Anything but a regular file
  // is refused, and the open never blocks.
  virtual io_status open_append(const std::string& path, std::unique_ptr<writable_file>* file) = 0;

  // The attributes of an existing file, links followed.
  virtual io_status attributes(const std::string& path, file_attributes* a) = 0;
  // The text of the link `path` and the owner of the link itself; EINVAL
  // when `path` is no link, and then, when `named` is given, the identity
  // of what it names, from the same look.
  virtual io_status read_link(const std::string& path, std::string* target, uint32_t* owner,
                              file_identity* named = nullptr) = 0;

  // Renames; fails with EEXIST when `to` exists, as on MS-DOS. Every rename
  // and exchange is made durable (the directory is flushed) before it returns.
  virtual io_status rename_no_replace(const std::string& from, const std::string& to) = 0;
  // Renames over an existing `to` in one step (used for atomic replacement).
  virtual io_status rename_replace(const std::string& from, const std::string& to) = 0;
  // Exchanges two existing names in one step; EINVAL or ENOSYS when the file
  // system cannot.
  virtual io_status exchange(const std::string& a, const std::string& b) = 0;
  // rename_replace and exchange that leave their directory unflushed, for
  // many renames in few directories: sync_directory then makes them durable,
  // once for each directory.
  virtual io_status rename_replace_unflushed(const std::string& from, const std::string& to) {
    return rename_replace(from, to);
  }
  virtual io_status exchange_unflushed(const std::string& a, const std::string& b) {
    return exchange(a, b);
  }
  // Flushes the directory `dir`: its renames become durable. A failure
  // changes nothing the run could mend and is not reported.
  virtual void sync_directory(const std::string& dir) { (void)dir; }
  // Makes a file written and closed earlier durable (what start_sync began).
  virtual io_status sync_file(const std::string& path) = 0;
  // sync_file and sync_directory for many at once, side by side where the
  // system gains by it (a disk takes several flushes together); the status
  // of each file in `results`.
  virtual void sync_files(const std::vector<std::string>& paths, std::vector<io_status>* results) {
    results->clear();
    for (const std::string& path : paths) results->push_back(sync_file(path));
  }
  virtual void sync_directories(const std::vector<std::string>& dirs) {
    for (const std::string& dir : dirs) sync_directory(dir);
  }
  virtual io_status remove(const std::string& path) = 0;
  // Removes `path` only when it is a regular file (no link) that the
  // effective user owns; EPERM when it is anything else.
  virtual io_status remove_if_owned(const std::string& path) = 0;

  // Names of a directory's entries, without "." and "..".
  virtual io_status list_dir(const std::string& dir, std::vector<std::string>* names) = 0;
  // The identity of the file a path names, links followed.
  virtual io_status identify(const std::string& path, file_identity* identity) = 0;
  // Takes an exclusive lock on `path`, created when missing and never
  // removed, without waiting: EWOULDBLOCK while another process holds it.
  virtual io_status lock_file(const std::string& path, std::unique_ptr<file_lock>* lock) = 0;
  // True when the name exists (of any kind).
  virtual bool exists(const std::string& path) = 0;
  // Whether this process may write the file `path`, or make and rename
  // names in the directory `path`: ok, or the reason it may not.
  virtual io_status may_write(const std::string& path) = 0;
  // The absolute path of an existing file or directory with every link,
  // "." and ".." resolved ("." is the current directory).
  virtual io_status real_path(const std::string& path, std::string* resolved) = 0;

  // An environment variable, or nullptr.
  virtual const char* get_env(const char* name) = 0;
  // Seconds since 1970-01-01 00:00:00 UTC.
  virtual int64_t now_seconds() = 0;
  // Bytes of memory still available.
  virtual uint64_t available_memory() = 0;

  // How many threads may call it at once (about different files) to some
  // gain: the processors of the system, or 1 for an env that is to be
  // called from one thread at a time.
  virtual unsigned concurrency() const { return 1; }

  // The real system; never freed.
  static env& system();
};

// Forwards every call to another env, so that a wrapper changes nothing but
// what it overrides; a test overrides what it needs. It is called from as
// many threads as its target's concurrency says: a wrapper whose overrides
// keep state without a lock says 1.
class env_wrapper : public env {
 public:
  explicit env_wrapper(env& target) : target_(target) {}

  io_status open_sequential(const std::string& p, std::unique_ptr<sequential_file>* f) override {
    return target_.open_sequential(p, f);
  }
  io_status open_random(const std::string& p, std::unique_ptr<random_access_file>* f) override {
    return target_.open_random(p, f);
  }
  io_status open_private(const std::string& p, std::unique_ptr<sequential_file>* f) override {
    return target_.open_private(p, f);
  }
  io_status create_unique(const std::string& beside, const file_attributes* like,
                          std::unique_ptr<writable_file>* f, std::string* created) override {
    return target_.create_unique(beside, like, f, created);
  }
  io_status open_append(const std::string& p, std::unique_ptr<writable_file>* f) override {
    return target_.open_append(p, f);
  }
  io_status attributes(const std::string& p, file_attributes* a) override {
    return target_.attributes(p, a);
  }
  io_status read_link(const std::string& p, std::string* t, uint32_t* owner,
                      file_identity* named) override {
    return target_.read_link(p, t, owner, named);
  }
  io_status rename_no_replace(const std::string& a, const std::string& b) override {
    return target_.rename_no_replace(a, b);
  }
  io_status rename_replace(const std::string& a, const std::string& b) override {
    return target_.rename_replace(a, b);
  }
  io_status exchange(const std::string& a, const std::string& b) override {
    return target_.exchange(a, b);
  }
  io_status rename_replace_unflushed(const std::string& a, const std::string& b) override {
    return target_.rename_replace_unflushed(a, b);
  }
  io_status exchange_unflushed(const std::string& a, const std::string& b) override {
    return target_.exchange_unflushed(a, b);
  }
  void sync_directory(const std::string& d) override { target_.sync_directory(d); }
  io_status sync_file(const std::string& p) override { return target_.sync_file(p); }
  void sync_files(const std::vector<std::string>& p, std::vector<io_status>* results) override {
    target_.sync_files(p, results);
  }
  void sync_directories(const std::vector<std::string>& d) override { target_.sync_directories(d); }
  io_status remove(const std::string& p) override { return target_.remove(p); }
  io_status remove_if_owned(const std::string& p) override { return target_.remove_if_owned(p); }
  io_status list_dir(const std::string& d, std::vector<std::string>* n) override {
    return target_.list_dir(d, n);
  }
  io_status identify(const std::string& p, file_identity* id) override {
    return target_.identify(p, id);
  }
  io_status lock_file(const std::string& p, std::unique_ptr<file_lock>* l) override {
    return target_.lock_file(p, l);
  }
  bool exists(const std::string& p) override { return target_.exists(p); }
  io_status may_write(const std::string& p) override { return target_.may_write(p); }
  io_status real_path(const std::string& p, std::string* r) override { return target_.real_path(p, r); }
  const char* get_env(const char* name) override { return target_.get_env(name); }
  int64_t now_seconds() override { return target_.now_seconds(); }
  uint64_t available_memory() override { return target_.available_memory(); }
  unsigned concurrency() const override { return target_.concurrency(); }

 protected:
  env& target_;
};

// A file system without an atomic exchange: every exchange, flushed or not,
// is refused as unsupported, so that a file is put in place by three
// renames.
class no_exchange_env : public env_wrapper {
 public:
  using env_wrapper::env_wrapper;
  io_status exchange(const std::string&, const std::string&) override { return io_status{EINVAL}; }
  io_status exchange_unflushed(const std::string&, const std::string&) override {
    return io_status{EINVAL};
  }
};

}  // namespace tallier

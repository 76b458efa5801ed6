// A file system in memory, for the fuzz targets and the tests: fast, and
// nothing touches the disk. Paths are host paths as dos_path.h makes them.
//
// It also keeps what a disk would keep through a loss of power: the text of
// each file as it was last flushed (sync_file, or the file's own sync) and
// the names of each directory as they were when it was last flushed
// (sync_directory, or a rename or exchange that flushes its directory).
// When the power fails, every file goes back to its flushed text and every
// creation, rename, exchange and removal not flushed by its directory is
// undone, as on a disk whose cache is lost.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace tallier {

// What a power failure leaves of the text added to a file since its last
// flush: a disk may have written none of it, a first part, or all of it.
enum class unflushed_text { lost, half_kept, kept };

// How a run is stopped at the operation chosen: killed (the system keeps
// everything it was handed) or by a power failure.
struct stop_at {
  uint64_t nth = 0;  // the change or flush to stop before, from 1; 0 for none
  bool power_fails = false;
  unflushed_text keeps = unflushed_text::lost;
  // A directory the system wrote back on its own just before the power
  // failed, as a disk's cache may at any time ("" for none).
  std::string written_back;
};

// One change or flush, in the order the run made it; reads change nothing
// a power failure could lose and are not recorded.
struct memory_operation {
  std::string kind;  // "create", "append", "sync", "sync_dir", "rename", "replace", ...
  std::string path;  // the file, the directory, or the source of a rename
  std::string to;    // the target of a rename or exchange
};

class memory_env : public env {
 public:
  // Drive C is the root of the memory file system; the clock stands still.
  memory_env();

  // A file as a board holds it before the run: its text and name flushed.
  void put(const std::string& path, std::string_view bytes);
  // The bytes of a file, or nullptr.
  const std::string* get(const std::string& path) const;
  // Every file by its path.
  std::map<std::string, std::string> files() const;

  // Stops the run at the change or flush `s.nth` counted from now: it is
  // not made, and it and every change and read after it fail with EIO, as
  // for a process that is gone. With `s.power_fails` the files and names go back
  // to what was flushed (the unflushed text as `s.keeps` says).
  void stop(const stop_at& s);
  // The power fails now: every file goes back to its flushed text (the
  // unflushed as `keeps` says) and every name to its directory's last flush
  // (the names of `written_back` as they are).
  void lose_power(unflushed_text keeps, const std::string& written_back = {});
  // True once the run was stopped; the power is back and operations work
  // again after restart().
  bool stopped() const { return stopped_; }
  void restart();
  // The changes and flushes made since the env was made.
  const std::vector<memory_operation>& operations() const { return operations_; }

  io_status open_sequential(const std::string& path,
                            std::unique_ptr<sequential_file>* file) override;
  // Every file here is the run's own.
  io_status open_private(const std::string& path, std::unique_ptr<sequential_file>* file) override {
    return open_sequential(path, file);
  }
  io_status open_random(const std::string& path,
                        std::unique_ptr<random_access_file>* file) override;
  io_status create_unique(const std::string& beside, const file_attributes* like,
                          std::unique_ptr<writable_file>* file, std::string* created) override;
  io_status open_append(const std::string& path, std::unique_ptr<writable_file>* file) override;
  io_status attributes(const std::string& path, file_attributes* a) override;
  io_status read_link(const std::string& path, std::string* target, uint32_t* owner,
                      file_identity* named) override;
  // The renames and exchanges flush the directory of their target, as the
  // system env does; the unflushed ones leave it to sync_directory.
  io_status rename_no_replace(const std::string& from, const std::string& to) override;
  io_status rename_replace(const std::string& from, const std::string& to) override;
  io_status exchange(const std::string& a, const std::string& b) override;
  io_status rename_replace_unflushed(const std::string& from, const std::string& to) override;
  io_status exchange_unflushed(const std::string& a, const std::string& b) override;
  void sync_directory(const std::string& dir) override;
  io_status sync_file(const std::string& path) override;
  io_status remove(const std::string& path) override;
  // Every file of the memory file system is the user's.
  io_status remove_if_owned(const std::string& path) override { return remove(path); }
  io_status list_dir(const std::string& dir, std::vector<std::string>* names) override;
  io_status identify(const std::string& path, file_identity* identity) override;
  io_status lock_file(const std::string& path, std::unique_ptr<file_lock>* lock) override;
  bool exists(const std::string& path) override;
  // Every name that exists may be written.
  io_status may_write(const std::string& path) override { return exists(path) ? io_status{} : io_status{ENOENT}; }
  io_status real_path(const std::string& path, std::string* resolved) override;
  const char* get_env(const char* name) override;
  int64_t now_seconds() override;
  uint64_t available_memory() override;

  // A file's bytes and what of them was flushed; shared with open files,
  // so that a file renamed while open keeps its bytes.
  struct node {
    std::string bytes;
    std::string flushed;
  };

  // Counts a change or flush of the env or an open file: EIO once the run
  // is stopped. Every read checks `stopped()`.
  io_status change(std::string_view kind, const std::string& path, const std::string& to = {});

 private:
  // A rename or exchange of names, counted as `kind`; flushes nothing.
  io_status rename(std::string_view kind, const std::string& from, const std::string& to, bool replace);
  io_status swap_names(std::string_view kind, const std::string& a, const std::string& b);
  // Makes the names in `dir` (no '/' at its end) durable.
  void flush_names_of(const std::string& dir);

  std::map<std::string, std::shared_ptr<node>> files_;
  // The names as the disk holds them: of each directory, as it was last
  // flushed.
  std::map<std::string, std::shared_ptr<node>> flushed_names_;
  std::vector<memory_operation> operations_;
  stop_at stop_;
  uint64_t counted_ = 0;  // changes and flushes since stop() was called
  bool stopped_ = false;
  uint64_t created_ = 0;  // new files made, for their names
  // Paths locked now; shared with the locks, which may outlive the env.
  std::shared_ptr<std::set<std::string>> locked_ = std::make_shared<std::set<std::string>>();
};

}  // namespace tallier

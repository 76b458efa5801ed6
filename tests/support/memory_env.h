// A file system in memory, for the fuzz targets and the tests: fast, and
// nothing touches the disk. Paths are host paths as dos_path.h makes them.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace tallier {

class memory_env : public env {
 public:
  // Drive C is the root of the memory file system; the clock stands still.
  memory_env();

  void put(const std::string& path, std::string_view bytes);
  // The bytes of a file, or nullptr.
  const std::string* get(const std::string& path) const;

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
  io_status read_link(const std::string& path, std::string* target, uint32_t* owner) override;
  io_status rename_no_replace(const std::string& from, const std::string& to) override;
  io_status rename_replace(const std::string& from, const std::string& to) override;
  io_status exchange(const std::string& a, const std::string& b) override;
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

 private:
  // Shared with open files, so that a file renamed while open keeps its bytes.
  std::map<std::string, std::shared_ptr<std::string>> files_;
  // Paths locked now; shared with the locks, which may outlive the env.
  std::shared_ptr<std::set<std::string>> locked_ = std::make_shared<std::set<std::string>>();
};

}  // namespace tallier

// An env that counts every file operation of a run and makes one of them
// fail, as a full disk or a failing drive would.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace tallier {

// One file operation, in the order the run made it.
struct file_operation {
  std::string kind;  // "open", "read", "append", "flush", "sync", "close", ...
  std::string path;
  size_t bytes = 0;  // bytes a read returned
};

class fault_env : public env_wrapper {
 public:
  // Fails operation number `fail_at` (counted from 1; 0 fails none) with
  // `error`. With `no_exchange` the file system has no atomic exchange:
  // every exchange fails with EINVAL, and that refusal is not counted. With
  // `crash` every operation from `fail_at` on fails, as if the process had
  // died there.
  fault_env(env& target, uint64_t fail_at, int error, bool no_exchange, bool crash = false);

  const std::vector<file_operation>& operations() const { return operations_; }
  // True when the failure was made.
  bool failed() const { return fail_at_ != 0 && operations_.size() >= fail_at_; }

  // Called by every operation, the file objects' too: counts it and tells
  // whether it is the one to fail.
  io_status count(std::string_view kind, const std::string& path);
  void record_bytes(size_t bytes) { operations_.back().bytes = bytes; }

  io_status open_sequential(const std::string& p, std::unique_ptr<sequential_file>* f) override;
  io_status open_random(const std::string& p, std::unique_ptr<random_access_file>* f) override;
  io_status create_unique(const std::string& beside, const file_attributes* like,
                          std::unique_ptr<writable_file>* f, std::string* created) override;
  io_status rename_no_replace(const std::string& a, const std::string& b) override;
  io_status rename_replace(const std::string& a, const std::string& b) override;
  io_status exchange(const std::string& a, const std::string& b) override;
  io_status remove(const std::string& p) override;
  io_status identify(const std::string& p, file_identity* id) override;
  io_status lock_file(const std::string& p, std::unique_ptr<file_lock>* l) override;

 private:
  uint64_t fail_at_;
  int error_;
  bool no_exchange_;
  bool crash_;
  std::vector<file_operation> operations_;
};

}  // namespace tallier

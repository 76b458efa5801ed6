// An env that counts every file operation of the env it wraps (the real
// file system, a board directory or a memory_env) and makes one of them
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

// The operation to fail: the `nth` (counted from 1; 0 fails none) of those
// of `kind` ("" for every kind), with `error`. With `crash` every operation
// from that one on fails, as if the process had died there.
struct fault {
  std::string_view kind;
  uint64_t nth = 0;
  int error = 0;
  bool crash = false;
};

class fault_env : public env_wrapper {
 public:
  // Makes the fault `f`. With `no_exchange` the file system has no atomic
  // exchange: every exchange fails with EINVAL, and that refusal is not
  // counted.
  explicit fault_env(env& target, fault f = {}, bool no_exchange = false);

  const std::vector<file_operation>& operations() const { return operations_; }
  // True when the failure was made.
  bool failed() const { return failed_; }
  // The operations of one kind made so far.
  size_t made(std::string_view kind) const;

  // Called by every operation, the file objects' too: counts it and tells
  // whether it is the one to fail.
  io_status count(std::string_view kind, const std::string& path);
  void record_bytes(size_t bytes) { operations_.back().bytes = bytes; }

  io_status open_sequential(const std::string& p, std::unique_ptr<sequential_file>* f) override;
  io_status open_private(const std::string& p, std::unique_ptr<sequential_file>* f) override;
  io_status open_random(const std::string& p, std::unique_ptr<random_access_file>* f) override;
  io_status create_unique(const std::string& beside, const file_attributes* like,
                          std::unique_ptr<writable_file>* f, std::string* created) override;
  io_status open_append(const std::string& p, std::unique_ptr<writable_file>* f) override;
  io_status rename_no_replace(const std::string& a, const std::string& b) override;
  io_status rename_replace(const std::string& a, const std::string& b) override;
  io_status exchange(const std::string& a, const std::string& b) override;
  // Counted as the flushed ones are: "replace" and "exchange".
  io_status rename_replace_unflushed(const std::string& a, const std::string& b) override;
  io_status exchange_unflushed(const std::string& a, const std::string& b) override;
  io_status sync_file(const std::string& p) override;
  // One "sync" for each file, in their order.
  void sync_files(const std::vector<std::string>& paths, std::vector<io_status>* results) override;
  io_status remove(const std::string& p) override;
  io_status identify(const std::string& p, file_identity* id) override;
  io_status lock_file(const std::string& p, std::unique_ptr<file_lock>* l) override;
  // The operations are counted in one list, in the order they are made.
  unsigned concurrency() const override { return 1; }

 private:
  fault fault_;
  uint64_t matched_ = 0;
  bool failed_ = false;
  bool no_exchange_;
  std::vector<file_operation> operations_;
};

}  // namespace tallier

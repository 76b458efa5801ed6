/*
 * Keeps a file system as two maps from path to shared node: files_ is what a running program sees,
 * flushed_names_ what a power failure would leave. A run's changes pass through change() first,
 * which counts and records them or refuses them with EIO, and only then touch files_. Open readers
 * and writers hold the node itself, so they go on working through renames and removals. Flushing
 * text copies `bytes` to `flushed` inside a node, flushing names copies one directory's entries
 * into flushed_names_, and lose_power() rebuilds files_ from these two.
 */
#include "memory_env.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/temporary_files.h"

namespace tallier {
namespace {

// The directory a path's name stands in.
std::string parent_of(const std::string& path) {
  // "/D/A" gives "/D", "/A" gives "/" and "A" gives "". flush_names_of() compares directories in
  // exactly this form.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Serves both ways of reading: read() is read_at() at a position of its own. As the node is
// shared, text appended after the opening is seen too.
class memory_reader : public sequential_file, public random_access_file {
 public:
  memory_reader(const memory_env& e, std::shared_ptr<memory_env::node> file)
      : e_(e), file_(std::move(file)) {}

  io_status read(char* buf, size_t n, size_t* got) override {
    const io_status s = read_at(pos_, n, buf, got);
    // On failure read_at() has set *got to 0, so the position stays where it was.
    pos_ += *got;
    return s;
  }
  io_status read_at(uint64_t offset, size_t n, char* buf, size_t* got) override {
    *got = 0;
    if (e_.stopped()) return io_status{EIO};
    // An offset at or past the end reads 0 bytes with success; testing it first also keeps the
    // subtraction from wrapping around.
    const std::string& bytes = file_->bytes;
    *got = offset < bytes.size() ? std::min(n, bytes.size() - offset) : 0;
    if (*got > 0) std::memcpy(buf, bytes.data() + offset, *got);
    return {};
  }
  io_status size(uint64_t* bytes) override {
    if (e_.stopped()) return io_status{EIO};
    *bytes = file_->bytes.size();
    return {};
  }

 private:
  const memory_env& e_;
  std::shared_ptr<memory_env::node> file_;
  uint64_t pos_ = 0;
};

class memory_writer : public writable_file {
 public:
  memory_writer(memory_env& e, std::string path, std::shared_ptr<memory_env::node> file)
      : e_(e), path_(std::move(path)), file_(std::move(file)) {}
  io_status append(std::string_view data) override {
    const io_status s = e_.change("append", path_);
    if (s.ok()) file_->bytes.append(data);
    return s;
  }
  // Nothing is buffered, since append() puts the text straight into the node. So flush() and
  // close() are not counted, cannot be the place a run stops, and make nothing durable; only
  // sync() does.
  io_status flush() override { return {}; }
  io_status sync() override {
    const io_status s = e_.change("sync", path_);
    if (s.ok()) file_->flushed = file_->bytes;
    return s;
  }
  io_status close() override { return {}; }

 private:
  memory_env& e_;
  std::string path_;
  std::shared_ptr<memory_env::node> file_;
};

class memory_lock : public file_lock {
 public:
  memory_lock(std::shared_ptr<std::set<std::string>> locked, std::string path)
      : locked_(std::move(locked)), path_(std::move(path)) {}
  // The release is not a counted change and works on a stopped env too, so a run after restart()
  // can take the lock once the old lock object is gone.
  ~memory_lock() override { locked_->erase(path_); }

 private:
  std::shared_ptr<std::set<std::string>> locked_;
  std::string path_;
};

}  // namespace

memory_env::memory_env() = default;

void memory_env::put(const std::string& path, std::string_view bytes) {
  // One node goes into both maps, with its text already flushed. This bypasses change(), so a
  // test's own files are neither counted nor recorded, and a file opened earlier under this path
  // keeps its old node.
  auto file = std::make_shared<node>(node{std::string(bytes), std::string(bytes)});
  files_[path] = file;
  flushed_names_[path] = std::move(file);
}

const std::string* memory_env::get(const std::string& path) const {
  auto it = files_.find(path);
  // The pointer leads into the node: it shows later appends and is good only while the node lives.
  return it == files_.end() ? nullptr : &it->second->bytes;
}

std::map<std::string, std::string> memory_env::files() const {
  std::map<std::string, std::string> texts;
  for (const auto& [path, file] : files_) texts.emplace(path, file->bytes);
  return texts;
}

void memory_env::stop(const stop_at& s) {
  // Plans a stop but does not end one: an env already stopped stays so until restart().
  stop_ = s;
  counted_ = 0;
}

void memory_env::restart() {
  // Drops the plan as well, so the next run is not stopped unless stop() is called again. The
  // files stay as the stop left them.
  stop_ = {};
  stopped_ = false;
}

io_status memory_env::change(std::string_view kind, const std::string& path, const std::string& to) {
  // With nth = 3 two changes pass; the third brings counted_ to 3 and is refused before its caller
  // has touched a file. Nothing is counted without a plan or after the stop.
  if (!stopped_ && stop_.nth != 0 && ++counted_ == stop_.nth) {
    stopped_ = true;
    if (stop_.power_fails) lose_power(stop_.keeps, stop_.written_back);
  }
  if (stopped_) return io_status{EIO};
  // Recorded before the caller looks up its names, so a rename that then ends in ENOENT is counted
  // and listed as well.
  operations_.push_back({std::string(kind), path, to});
  return {};
}

void memory_env::lose_power(unflushed_text keeps, const std::string& written_back) {
  // Must come before files_ is replaced, as it copies the current names from there.
  if (!written_back.empty()) flush_names_of(written_back);
  files_ = flushed_names_;
  std::set<node*> undone;
  for (const auto& [path, file] : files_) {
    // Two names can share a node, for example after a rename into another directory when only the
    // target's directory was flushed. Cutting such a node twice would halve its unflushed text
    // again: 8 bytes to 4, then to 2.
    if (!undone.insert(file.get()).second) continue;
    std::string& bytes = file->bytes;
    const std::string& flushed = file->flushed;
    // Appends only ever add to the flushed text.
    const size_t unflushed = bytes.compare(0, flushed.size(), flushed) == 0 ? bytes.size() - flushed.size() : 0;
    // With "ab" flushed and "abcdefg" written, 5 bytes are unflushed; half_kept keeps 5 / 2 = 2 of
    // them and leaves "abcd".
    const size_t kept = keeps == unflushed_text::kept        ? unflushed
                        : keeps == unflushed_text::half_kept ? unflushed / 2
                                                             : 0;
    bytes = flushed + bytes.substr(flushed.size(), kept);
  }
}

void memory_env::flush_names_of(const std::string& d) {
  // Erasing first makes removals and renames away durable, not just new names. Only names directly
  // in `d` are touched. The text is not flushed: a new file whose name alone is durable can come
  // back empty.
  std::erase_if(flushed_names_, [&](const auto& entry) { return parent_of(entry.first) == d; });
  for (const auto& [path, file] : files_) {
    if (parent_of(path) == d) flushed_names_[path] = file;
  }
}

io_status memory_env::open_sequential(const std::string& path,
                                      std::unique_ptr<sequential_file>* file) {
  if (stopped_) return io_status{EIO};
  auto it = files_.find(path);
  if (it == files_.end()) return io_status{ENOENT};
  *file = std::make_unique<memory_reader>(*this, it->second);
  return {};
}

io_status memory_env::open_random(const std::string& path,
                                  std::unique_ptr<random_access_file>* file) {
  if (stopped_) return io_status{EIO};
  auto it = files_.find(path);
  if (it == files_.end()) return io_status{ENOENT};
  *file = std::make_unique<memory_reader>(*this, it->second);
  return {};
}

io_status memory_env::create_unique(const std::string& beside, const file_attributes*,
                                     std::unique_ptr<writable_file>* file, std::string* created) {
  if (beside.empty()) return io_status{ENOENT};
  // A temporary name as a run makes them, so that the next run knows the
  // new files a stopped one left.
  std::string path;
  do {
    const std::string number = std::to_string(++created_);
    // Pads the number with zeros to the ending's size: for a size of 6, 12 becomes "000012". The
    // min() keeps the count from wrapping around when the number is longer, which is then used
    // whole.
    path = beside + std::string(temporary_mark) +
           std::string(temporary_ending_size - std::min(number.size(), temporary_ending_size), '0') + number;
  } while (files_.count(path) != 0);
  const io_status s = change("create", path);
  if (!s.ok()) return s;
  auto bytes = std::make_shared<node>();
  // The name enters files_ alone, so a power failure undoes the creation unless the directory is
  // flushed first.
  files_[path] = bytes;
  *file = std::make_unique<memory_writer>(*this, path, bytes);
  *created = std::move(path);
  return {};
}

io_status memory_env::open_append(const std::string& path, std::unique_ptr<writable_file>* file) {
  // Counted even if the file exists already. A refused open returns before the lookup below, which
  // would create the name.
  const io_status s = change("open", path);
  if (!s.ok()) return s;
  // A missing path is inserted with a null node, which must be filled at once because other
  // methods dereference every entry.
  std::shared_ptr<node>& bytes = files_[path];
  if (!bytes) bytes = std::make_shared<node>();
  *file = std::make_unique<memory_writer>(*this, path, bytes);
  return {};
}

io_status memory_env::attributes(const std::string& path, file_attributes* a) {
  if (stopped_) return io_status{EIO};
  // A directory passes this check too; the last member set below is true for a file only.
  if (!exists(path)) return io_status{ENOENT};
  *a = {0644, 0, 0, files_.count(path) != 0};
  return {};
}

io_status memory_env::read_link(const std::string& path, std::string*, uint32_t*, file_identity* named) {
  if (stopped_) return io_status{EIO};
  if (!exists(path)) return io_status{ENOENT};
  if (named != nullptr && !identify(path, named).ok()) return io_status{ENOENT};
  // The answer for a name that is not a link, as nothing here is one. `named` has been filled in
  // all the same.
  return io_status{EINVAL};
}

io_status memory_env::rename(std::string_view kind, const std::string& from, const std::string& to,
                             bool replace) {
  const io_status s = change(kind, from, to);
  if (!s.ok()) return s;
  auto it = files_.find(from);
  if (it == files_.end()) return io_status{ENOENT};
  if (!replace && files_.count(to) != 0) return io_status{EEXIST};
  // Held before the erase, which invalidates `it`. A replaced target's node lives on while an open
  // file or flushed_names_ refers to it.
  auto bytes = it->second;
  files_.erase(it);
  files_[to] = std::move(bytes);
  return {};
}

io_status memory_env::swap_names(std::string_view kind, const std::string& a, const std::string& b) {
  const io_status s = change(kind, a, b);
  if (!s.ok()) return s;
  auto ia = files_.find(a);
  auto ib = files_.find(b);
  if (ia == files_.end() || ib == files_.end()) return io_status{ENOENT};
  // Only the nodes change places, so files already open keep reading and writing the text they
  // were opened on.
  std::swap(ia->second, ib->second);
  return {};
}

io_status memory_env::rename_no_replace(const std::string& from, const std::string& to) {
  const io_status s = rename("rename", from, to, false);
  // Makes the other pending names of the target's directory durable as well. When the source lies
  // in another directory, its old name stays in flushed_names_ and a power failure brings it back
  // beside the new one.
  if (s.ok()) flush_names_of(parent_of(to));
  return s;
}

io_status memory_env::rename_replace(const std::string& from, const std::string& to) {
  const io_status s = rename("replace", from, to, true);
  if (s.ok()) flush_names_of(parent_of(to));
  return s;
}

io_status memory_env::rename_replace_unflushed(const std::string& from, const std::string& to) {
  return rename("replace_unflushed", from, to, true);
}

io_status memory_env::exchange(const std::string& a, const std::string& b) {
  const io_status s = swap_names("exchange", a, b);
  if (s.ok()) flush_names_of(parent_of(b));
  return s;
}

io_status memory_env::exchange_unflushed(const std::string& a, const std::string& b) {
  return swap_names("exchange_unflushed", a, b);
}

void memory_env::sync_directory(const std::string& dir) {
  // "/FILES/" and "/FILES" are one directory, recorded as the second.
  const std::string d = dir.size() > 1 && dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir;
  // There is no status to return, so a refusal shows only in stopped() and in the operations that
  // follow.
  if (change("sync_dir", d).ok()) flush_names_of(d);
}

io_status memory_env::remove(const std::string& path) {
  const io_status s = change("remove", path);
  if (!s.ok()) return s;
  // The name stays in flushed_names_ until its directory is flushed, so a power failure before
  // that brings the file back. A directory has no entry of its own and gives ENOENT.
  return files_.erase(path) != 0 ? io_status{} : io_status{ENOENT};
}

io_status memory_env::list_dir(const std::string& dir, std::vector<std::string>* names) {
  names->clear();
  if (stopped_) return io_status{EIO};
  std::string prefix = dir;
  if (prefix.empty() || prefix == ".") prefix.clear();
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  // The map is sorted, so all paths with this prefix stand together. A directory that does not
  // exist gives an empty list and success.
  for (auto it = files_.lower_bound(prefix); it != files_.end(); ++it) {
    const std::string& path = it->first;
    if (path.compare(0, prefix.size(), prefix) != 0) break;
    // Keeps the part up to the next '/': below "/D/", the paths "/D/A", "/D/S/X" and "/D/S/Y" give
    // "A", "S" and "S". The repeats are neighbours, so comparing with the last name is enough.
    std::string name = path.substr(prefix.size(), path.find('/', prefix.size()) - prefix.size());
    if (names->empty() || names->back() != name) names->push_back(std::move(name));
  }
  return {};
}

io_status memory_env::identify(const std::string& path, file_identity* identity) {
  if (stopped_) return io_status{EIO};
  auto it = files_.find(path);
  if (it == files_.end()) {
    if (!exists(path)) return io_status{ENOENT};
    // A directory is known by its path alone ("/FILES/" and "/FILES" are
    // one), on a device of its own: nothing moves a directory here.
    std::string dir = path;
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    *identity = {2, std::hash<std::string>{}(dir), 0, 0};
    return {};
  }
  // A file's bytes live as long as it does: their address is its inode.
  identity->device = 1;
  // The node moves with its name, so a renamed file keeps its identity and two exchanged names
  // swap theirs.
  identity->inode = reinterpret_cast<uintptr_t>(it->second.get());
  identity->size = it->second->bytes.size();
  identity->mtime_ns = 0;
  return {};
}

io_status memory_env::lock_file(const std::string& path, std::unique_ptr<file_lock>* lock) {
  const io_status s = change("lock", path);
  if (!s.ok()) return s;
  // A path already in the set is held by a living lock, even one of this same env.
  if (!locked_->insert(path).second) return io_status{EWOULDBLOCK};
  // Creates the lock file empty, under the count of the "lock" itself; releasing the lock does not
  // remove it.
  if (files_.count(path) == 0) files_[path] = std::make_shared<node>();
  *lock = std::make_unique<memory_lock>(locked_, path);
  return {};
}

io_status memory_env::sync_file(const std::string& path) {
  const io_status s = change("sync", path);
  if (!s.ok()) return s;
  auto it = files_.find(path);
  if (it == files_.end()) return io_status{ENOENT};
  // Only the text becomes durable; a new name still needs a flush of its directory.
  it->second->flushed = it->second->bytes;
  return {};
}

bool memory_env::exists(const std::string& path) {
  if (files_.count(path) != 0) return true;
  // A directory exists while a file lies below it.
  const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
  // The '/' at the prefix's end matters: "/AB" must not make "/A" exist. With no files at all,
  // even "/" does not exist.
  auto it = files_.lower_bound(prefix);
  return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// No links: a path is its own real path, and the current directory is the
// root.
io_status memory_env::real_path(const std::string& path, std::string* resolved) {
  if (path == ".") {
    // A character, not a literal: GCC's -Wrestrict misreads a one-letter copy.
    *resolved = '/';
    return {};
  }
  if (!exists(path)) return io_status{ENOENT};
  *resolved = path;
  // Gives both spellings of a directory one result, while "/" itself is kept.
  if (resolved->size() > 1 && resolved->back() == '/') resolved->pop_back();
  return {};
}

const char* memory_env::get_env(const char* name) {
  // Every drive is the root of the memory file system.
  if (std::strncmp(name, "TALLIER_DRIVE_", 14) == 0) return "/";
  if (std::strcmp(name, "TALLIER_NOW") == 0) return "2026-12-22T12:00:00";
  // Other variables count as unset, so the host's environment cannot influence a run.
  return nullptr;
}

// The same moment as TALLIER_NOW above; the two must be changed together.
int64_t memory_env::now_seconds() { return 1797940800; }  // 2026-12-22 12:00:00 UTC

// A fixed 1 GiB, so that a run does not depend on the host's memory.
uint64_t memory_env::available_memory() { return 1 << 30; }

}  // namespace tallier

// The env of the real system: POSIX files, the system clock, /proc/meminfo.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/background_flush.h"
#include "platform/env.h"
#include "platform/host_directory.h"
#include "platform/thread_count.h"
#include "platform/thread_pool.h"
#include "platform/temporary_files.h"

namespace tallier {
namespace {

// The attributes of a file from its status.
file_attributes attributes_of(const struct stat& st) {
  return {static_cast<unsigned>(st.st_mode & 07777), st.st_uid, st.st_gid, S_ISREG(st.st_mode)};
}

// The identity of a file from its status.
file_identity identity_of(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_nlink) : 1};
}

// The effective user of the run, asked once: the program never changes it.
uid_t effective_user() {
  static const uid_t user = ::geteuid();
  return user;
}

class posix_sequential_file : public sequential_file {
 public:
  // `st` is the status of the open file, taken when it was opened.
  posix_sequential_file(int fd, const struct stat& st) : fd_(fd), attributes_(attributes_of(st)) {}
  ~posix_sequential_file() override { ::close(fd_); }

  io_status read(char* buf, size_t n, size_t* got) override {
    for (;;) {
      ssize_t r = ::read(fd_, buf, n);
      if (r >= 0) {
        *got = static_cast<size_t>(r);
        return {};
      }
      if (errno != EINTR) {
        *got = 0;
        return io_status::from_errno();
      }
    }
  }

  io_status attributes(file_attributes* a) override {
    *a = attributes_;
    return {};
  }

 private:
  int fd_;
  file_attributes attributes_;
};

class posix_random_access_file : public random_access_file {
 public:
  explicit posix_random_access_file(int fd) : fd_(fd) {}
  ~posix_random_access_file() override { ::close(fd_); }

  io_status read_at(uint64_t offset, size_t n, char* buf, size_t* got) override {
    size_t total = 0;
    while (total < n) {
      ssize_t r = ::pread(fd_, buf + total, n - total, static_cast<off_t>(offset + total));
      if (r < 0) {
        if (errno == EINTR) continue;
        *got = total;
        return io_status::from_errno();
      }
      if (r == 0) break;
      total += static_cast<size_t>(r);
    }
    *got = total;
    return {};
  }

  io_status size(uint64_t* bytes) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return io_status::from_errno();
    *bytes = static_cast<uint64_t>(st.st_size);
    return {};
  }

 private:
  int fd_;
};

// Whether a flush waits for a disk: not on a file system that keeps its
// files in memory alone (its fsync has nothing to write). Of an open file
// or of a path; when the system cannot tell, it may.
bool waits_for_disk(const struct statfs& fs) {
  return fs.f_type != TMPFS_MAGIC && fs.f_type != RAMFS_MAGIC;
}
bool flush_waits_for_disk(int fd) {
  struct statfs fs;
  return ::fstatfs(fd, &fs) != 0 || waits_for_disk(fs);
}
bool flush_waits_for_disk(const std::string& path) {
  struct statfs fs;
  return ::statfs(path.c_str(), &fs) != 0 || waits_for_disk(fs);
}

class posix_writable_file : public writable_file {
 public:
  explicit posix_writable_file(int fd) : fd_(fd) {}
  // A new file at `path`, whose flush start_sync hands to `flush`, for a
  // run on `processors` processors.
  posix_writable_file(int fd, std::string path, background_flush& flush, unsigned processors)
      : fd_(fd), path_(std::move(path)), flush_(&flush), processors_(processors) {}
  ~posix_writable_file() override {
    if (fd_ >= 0) ::close(fd_);
  }

  io_status append(std::string_view data) override {
    while (!data.empty()) {
      ssize_t r = ::write(fd_, data.data(), data.size());
      if (r < 0) {
        if (errno == EINTR) continue;
        return io_status::from_errno();
      }
      data.remove_prefix(static_cast<size_t>(r));
    }
    return {};
  }

  // Nothing is held back in user space: append writes through.
  io_status flush() override { return {}; }

  io_status sync() override {
    if (::fsync(fd_) != 0) return io_status::from_errno();
    return {};
  }

  // The writeback starts now (where the file system cannot, the later fsync
  // does all the work); the flush itself goes on on its own thread, where
  // there is one and it pays, for env::sync_file to claim. Where it does not
  // pay, the flush is made at once, on this descriptor: no writeback to
  // start ahead of it, no copy of the descriptor to hand over.
  void start_sync() override {
    if (flush_ != nullptr && !flushes_apart(processors_, [this] { return flush_waits_for_disk(fd_); })) {
      flush_->flush_now(path_, fd_);
      return;
    }
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (flush_ == nullptr) return;
    const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy >= 0 && !flush_->start(path_, copy)) ::close(copy);
  }

  io_status close() override {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return io_status::from_errno();
    return {};
  }

 private:
  int fd_;
  std::string path_;
  background_flush* flush_ = nullptr;
  unsigned processors_ = 1;
};

// The mark of a held lock is the text of the lock file: empty when its last
// holder let it go.
class posix_file_lock : public file_lock {
 public:
  explicit posix_file_lock(int fd) : fd_(fd) {
    struct stat st;
    unfinished_ = ::fstat(fd_, &st) != 0 || st.st_size != 0;
    // Written over what the mark held before it is cut to its length, so
    // that a kill between the two steps never leaves it empty.
    static constexpr char mark[] = "running\n";
    constexpr off_t length = sizeof mark - 1;
    marked_ = ::pwrite(fd_, mark, length, 0) == length && ::ftruncate(fd_, length) == 0;
  }
  // Clearing the mark says the run came to its end (should that fail, the
  // next run tidies up as after a kill); closing the descriptor releases the
  // lock.
  ~posix_file_lock() override {
    [[maybe_unused]] const int cleared = ::ftruncate(fd_, 0);
    ::close(fd_);
  }
  bool last_holder_unfinished() const override { return unfinished_; }
  // Whether the mark was written, for posix_env::lock_file to make durable.
  bool marked() const { return marked_; }
  int descriptor() const { return fd_; }

 private:
  int fd_;
  bool unfinished_ = true;
  bool marked_ = false;
};

// A descriptor of its own for the file that `fd` has open at `path` (no
// link), or -1 when `path` names another file now.
int open_same_file(const std::string& path, int fd) {
  const int own = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat opened, held;
  if (own >= 0 && ::fstat(own, &opened) == 0 && ::fstat(fd, &held) == 0 && opened.st_dev == held.st_dev &&
      opened.st_ino == held.st_ino) {
    return own;
  }
  if (own >= 0) ::close(own);
  return -1;
}

// A directory path of a rename target, for the fallback checks.
bool path_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Opens a file to read. Only a regular file (after links) is read: a
// directory, a device or a pipe could block the open, never end or fail
// every read. The open itself never waits for a pipe's writer. A `private_only`
// file is no link and only the effective user can have written it. `st`
// receives the status of the open file.
io_status open_for_reading(const std::string& path, int* fd, struct stat* st, bool private_only = false) {
  *fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (private_only ? O_NOFOLLOW : 0));
  if (*fd < 0) return private_only && errno == ELOOP ? io_status{io_status::not_private} : io_status::from_errno();
  int error = 0;
  if (::fstat(*fd, st) != 0) {
    error = errno;
  } else if (!S_ISREG(st->st_mode)) {
    error = S_ISDIR(st->st_mode) ? EISDIR : io_status::not_regular;
  } else if (private_only && (st->st_uid != effective_user() || (st->st_mode & 022) != 0)) {
    error = io_status::not_private;
  } else if (::fcntl(*fd, F_SETFL, 0) != 0) {
    // Reads of the file wait as on any other file.
    error = errno;
  }
  if (error != 0) {
    ::close(*fd);
    return io_status{error};
  }
  return {};
}

// The permission bits a new file gets: 0666 less the umask.
unsigned new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~static_cast<unsigned>(mask);
}

// A random ending for a new file's name, in the form no file of a board has.
std::string unique_ending(std::mt19937_64& random) {
  static constexpr char letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string ending(temporary_mark);
  for (size_t i = 0; i < temporary_ending_size; ++i) ending += letters[random() % (sizeof letters - 1)];
  return ending;
}

// Gives a new file the attributes it must have before anyone can see its
// text: owner and group first (a change of owner can clear mode bits).
io_status set_attributes(int fd, const file_attributes* like) {
  if (like == nullptr) {
    if (::fchmod(fd, new_file_mode()) != 0) return io_status::from_errno();
    return {};
  }
  if (!like->keep_creator && effective_user() == 0 && ::fchown(fd, like->owner, like->group) != 0) {
    return io_status::from_errno();
  }
  if (::fchmod(fd, like->mode) != 0) return io_status::from_errno();
  return {};
}

// Makes the renames in a directory durable, so that a power loss after the
// run cannot bring the old names back. The renames have been made: a
// failure here changes nothing the run can mend, and is not reported.
void sync_dir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void sync_parent_directory(const std::string& path) { sync_dir(directory_to_open(path)); }

// Calls work(0) to work(count - 1) on a few threads at once, the caller's
// among them: flushes that wait for the disk together cost little more than
// one. Those of `paths` (whose first tells the file system), on
// `processors` processors.
template <typename task>
void side_by_side(const std::vector<std::string>& paths, unsigned processors, task work) {
  const size_t count = paths.size();
  std::atomic<size_t> next{0};
  auto worker = [&](size_t) {
    for (size_t i = next++; i < count; i = next++) work(i);
  };
  const bool apart = count > 1 && flushes_apart(processors, [&] { return flush_waits_for_disk(paths[0]); });
  const size_t threads = flushing_threads(count, apart);
  thread_pool pool(threads > 1 ? threads - 1 : 0);
  std::vector<uint64_t> tickets;
  for (size_t t = 0; t < pool.threads(); ++t) tickets.push_back(pool.give(worker));
  worker(0);
  for (const uint64_t ticket : tickets) pool.wait(ticket);
}

class posix_env : public env {
 public:
  io_status open_sequential(const std::string& path,
                            std::unique_ptr<sequential_file>* file) override {
    int fd = -1;
    struct stat st;
    io_status status = open_for_reading(path, &fd, &st);
    if (status.ok()) *file = std::make_unique<posix_sequential_file>(fd, st);
    return status;
  }

  io_status open_random(const std::string& path,
                        std::unique_ptr<random_access_file>* file) override {
    int fd = -1;
    struct stat st;
    io_status status = open_for_reading(path, &fd, &st);
    if (status.ok()) *file = std::make_unique<posix_random_access_file>(fd);
    return status;
  }

  io_status open_private(const std::string& path,
                         std::unique_ptr<sequential_file>* file) override {
    int fd = -1;
    struct stat st;
    io_status status = open_for_reading(path, &fd, &st, true);
    if (status.ok()) *file = std::make_unique<posix_sequential_file>(fd, st);
    return status;
  }

  io_status create_unique(const std::string& beside, const file_attributes* like,
                          std::unique_ptr<writable_file>* file, std::string* created) override {
    if (beside.empty() || beside.back() == '/') return io_status{ENOENT};
    wait_for_mark();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string path = beside + new_ending();
      // O_EXCL fails on any name that exists, a link included; the file is
      // readable by its creator alone until its attributes are set.
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return io_status::from_errno();
      }
      const io_status status = set_attributes(fd, like);
      if (!status.ok()) {
        ::unlink(path.c_str());
        ::close(fd);
        return status;
      }
      *file = std::make_unique<posix_writable_file>(fd, path, flush_, concurrency());
      *created = std::move(path);
      return {};
    }
    return io_status{EEXIST};
  }

  io_status open_append(const std::string& path, std::unique_ptr<writable_file>* file) override {
    // O_NONBLOCK: a FIFO put in the log's place must not hang the run. An
    // existing file is opened through its links; a missing one is created
    // new, never through a dangling link (O_EXCL), and a file created
    // meanwhile by someone else is opened as existing.
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 2; ++tries) {
      fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
      if (fd >= 0 || errno != ENOENT) break;
      fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                  0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return io_status::from_errno();
    struct stat st;
    const int error = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : io_status::not_regular;
    if (error != 0) {
      ::close(fd);
      return io_status{error};
    }
    *file = std::make_unique<posix_writable_file>(fd);
    return {};
  }

  io_status attributes(const std::string& path, file_attributes* a) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return io_status::from_errno();
    *a = attributes_of(st);
    return {};
  }

  io_status read_link(const std::string& path, std::string* target, uint32_t* owner,
                      file_identity* named) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return io_status::from_errno();
    if (!S_ISLNK(st.st_mode)) {
      if (named != nullptr) *named = identity_of(st);
      return io_status{EINVAL};
    }
    std::string text(static_cast<size_t>(st.st_size) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0) return io_status::from_errno();
    // A link that grew between the two calls is read as what it is now.
    if (static_cast<size_t>(n) >= text.size()) return io_status{EAGAIN};
    text.resize(static_cast<size_t>(n));
    *target = std::move(text);
    *owner = st.st_uid;
    return {};
  }

  io_status rename_no_replace(const std::string& from, const std::string& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) return io_status::from_errno();
      // The file system has no such flag: check, then rename.
      if (path_exists(to)) return io_status{EEXIST};
      if (::rename(from.c_str(), to.c_str()) != 0) return io_status::from_errno();
    }
    sync_parent_directory(to);
    return {};
  }

  io_status rename_replace(const std::string& from, const std::string& to) override {
    const io_status status = rename_replace_unflushed(from, to);
    if (status.ok()) sync_parent_directory(to);
    return status;
  }

  io_status exchange(const std::string& a, const std::string& b) override {
    const io_status status = exchange_unflushed(a, b);
    if (status.ok()) sync_parent_directory(b);
    return status;
  }

  io_status rename_replace_unflushed(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return io_status::from_errno();
    return {};
  }

  io_status exchange_unflushed(const std::string& a, const std::string& b) override {
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) {
      return io_status::from_errno();
    }
    return {};
  }

  void sync_directory(const std::string& dir) override { sync_dir(dir); }

  void sync_files(const std::vector<std::string>& paths, std::vector<io_status>* results) override {
    results->assign(paths.size(), io_status{});
    // A flush begun in the background is only waited for, once the others
    // are made: a thread of its own would wait for the same thread.
    std::vector<std::string> flushed_here;
    std::vector<size_t> place, begun;
    for (size_t i = 0; i < paths.size(); ++i) {
      if (flush_.started(paths[i])) {
        begun.push_back(i);
      } else {
        flushed_here.push_back(paths[i]);
        place.push_back(i);
      }
    }
    side_by_side(flushed_here, concurrency(), [&](size_t k) { (*results)[place[k]] = sync_file(flushed_here[k]); });
    for (const size_t i : begun) (*results)[i] = sync_file(paths[i]);
  }

  void sync_directories(const std::vector<std::string>& dirs) override {
    side_by_side(dirs, concurrency(), [&](size_t i) { sync_dir(dirs[i]); });
  }

  io_status sync_file(const std::string& path) override {
    if (io_status flushed; flush_.claim(path, &flushed)) return flushed;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return io_status::from_errno();
    io_status status;
    if (::fsync(fd) != 0) status = io_status::from_errno();
    ::close(fd);
    return status;
  }

  io_status remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return io_status::from_errno();
    return {};
  }

  io_status remove_if_owned(const std::string& path) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return io_status::from_errno();
    if (!S_ISREG(st.st_mode) || st.st_uid != effective_user()) return io_status{EPERM};
    return remove(path);
  }

  io_status list_dir(const std::string& dir, std::vector<std::string>* names) override {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return io_status::from_errno();
    names->clear();
    while (struct dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      names->emplace_back(e->d_name);
    }
    ::closedir(d);
    return {};
  }

  io_status identify(const std::string& path, file_identity* identity) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return io_status::from_errno();
    *identity = identity_of(st);
    return {};
  }

  io_status lock_file(const std::string& path, std::unique_ptr<file_lock>* lock) override {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return io_status::from_errno();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      io_status status = io_status::from_errno();
      ::close(fd);
      return status;
    }
    auto held = std::make_unique<posix_file_lock>(fd);
    if (held->marked()) flush_mark(path, held->descriptor());
    *lock = std::move(held);
    return {};
  }

  bool exists(const std::string& path) override { return path_exists(path); }

  io_status may_write(const std::string& path) override {
    // As the effective user, who makes the changes.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return {};
    return io_status::from_errno();
  }

  io_status real_path(const std::string& path, std::string* resolved) override {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return io_status::from_errno();
    *resolved = real;
    std::free(real);
    return {};
  }

  const char* get_env(const char* name) override { return std::getenv(name); }

  int64_t now_seconds() override { return static_cast<int64_t>(std::time(nullptr)); }

  uint64_t available_memory() override {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    constexpr std::string_view key = "MemAvailable:";
    while (std::getline(meminfo, line)) {
      if (line.compare(0, key.size(), key) == 0) {
        return std::strtoull(line.c_str() + key.size(), nullptr, 10) * 1024;
      }
    }
    long pages = ::sysconf(_SC_AVPHYS_PAGES);
    long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages < 0 || page_size < 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
  }

  unsigned concurrency() const override { return processors_; }

 private:
  // The processors the process may run on (an affinity mask set with
  // taskset or by a container counts), asked once for the run.
  static unsigned processors_of_process() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0) return std::max(1, CPU_COUNT(&cpus));
    return std::max(1u, std::thread::hardware_concurrency());
  }

  std::string new_ending() {
    std::lock_guard<std::mutex> lock(random_mutex_);
    return unique_ending(random_);
  }

  // The mark of a lock is made durable, so that a run stopped by a crash of
  // the machine is told too (file_lock). Only the new files the run makes
  // must come after it: a new file a crash left is removed only where the
  // mark is found. So the mark is flushed while the run goes on (on the
  // flush thread, where flushes are waited for apart) and waited for
  // before the first new file is made.
  void flush_mark(const std::string& path, int fd) {
    wait_for_mark();
    if (flushes_apart(concurrency(), [fd] { return flush_waits_for_disk(fd); })) {
      // The lock's file opened anew, not its descriptor copied: a copy would
      // share the lock and hold it until the flush is done.
      const int copy = open_same_file(path, fd);
      if (copy >= 0 && flush_.start(path, copy)) {
        std::lock_guard<std::mutex> lock(mark_mutex_);
        mark_path_ = path;
        mark_pending_.store(true, std::memory_order_release);
        return;
      }
      if (copy >= 0) ::close(copy);
    }
    // Made at once, on the lock's own descriptor.
    ::fdatasync(fd);
  }
  void wait_for_mark() {
    if (!mark_pending_.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(mark_mutex_);
    // A failed flush of the mark changes nothing the run could mend.
    io_status ignored;
    if (mark_pending_.load(std::memory_order_relaxed)) flush_.claim(mark_path_, &ignored);
    mark_pending_.store(false, std::memory_order_release);
  }

  const unsigned processors_ = processors_of_process();
  std::mutex random_mutex_;
  std::mt19937_64 random_{std::random_device{}()};
  // The flushes of the new files begun by start_sync, and of the mark.
  background_flush flush_;
  // The lock whose mark is being flushed; set while mark_pending_.
  std::mutex mark_mutex_;
  std::string mark_path_;
  std::atomic<bool> mark_pending_{false};
};

}  // namespace

env& env::system() {
  static posix_env* instance = new posix_env;
  return *instance;
}

}  // namespace tallier

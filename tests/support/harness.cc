/*
 * Runs the built program as a child process and gives tests the means to prepare its files and
 * look at what it left. A test fills a scratch_dir, passes its path to run_tallier as the working
 * directory, and checks the returned text and exit code or the files read back. A run goes through
 * fixed stages: build the environment and argument arrays, spawn with the output on two pipes,
 * drain both on threads while polling for the exit, then join the threads before the result is
 * returned.
 */
#include "harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {
namespace fs = std::filesystem;

scratch_dir::scratch_dir() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so afterwards `pattern` is
  // the real name.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tallier-e2e-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

scratch_dir::~scratch_dir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor, which
  // would end the test program.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void scratch_dir::write(const std::string& relative, const std::string& bytes) const {
  fs::path p = at(relative);
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

std::string scratch_dir::read(const std::string& relative) const {
  std::ifstream f(at(relative), std::ios::binary);
  // A file that cannot be opened reads as this text instead of throwing, so a test's comparison
  // fails and shows why.
  if (!f) return "<missing>";
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool scratch_dir::exists(const std::string& relative) const {
  std::error_code ec;
  return fs::exists(at(relative), ec);
}

std::vector<std::string> scratch_dir::list(const std::string& relative) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(at(relative))) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string dos(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

namespace {

// Reads a pipe to its end on a thread of its own, so neither pipe can fill.
std::thread drain(int fd, std::string* into) {
  // read() reports the end only when no write end is open any more, so the caller must close its
  // own copies or the thread never finishes. `into` must outlive the thread.
  return std::thread([fd, into] {
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) into->append(buf, static_cast<size_t>(n));
    ::close(fd);
  });
}

}  // namespace

run_result run_tallier(const std::string& cwd, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (auto it = vars.begin(); it != vars.end();) {
    const std::string& name = it->first;
    const bool pinned = name.rfind("TALLIER_", 0) == 0 || name.rfind("LC_", 0) == 0 || name == "LANG";
    it = pinned ? vars.erase(it) : std::next(it);
  }
  // The C locale: the mark of progress lines is the DOS byte.
  vars["LC_ALL"] = "C";
  vars["TALLIER_NOW"] = "2026-12-22T12:00:00";
  vars["TZ"] = "UTC";
  vars["TALLIER_DRIVE_C"] = cwd;
  // Applied last, so that a test can replace or unset the pinned values too.
  for (const auto& [k, v] : env) {
    if (v.empty()) {
      vars.erase(k);
    } else {
      vars[k] = v;
    }
  }
  std::vector<std::string> env_text;
  for (const auto& [k, v] : vars) env_text.push_back(k + "=" + v);
  std::vector<char*> envp;
  // The pointers lead into env_text, which must not change from here until the spawn.
  for (std::string& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_text = {TALLIER_BINARY};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_text) argv.push_back(s.data());
  argv.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries out these actions in the order they are added, before it executes the
  // binary; a relative binary path would therefore be looked up from `cwd`.
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (rc != 0) throw std::runtime_error("cannot start the binary");

  run_result result;
  std::thread out_reader = drain(out_pipe[0], &result.out);
  std::thread err_reader = drain(err_pipe[0], &result.err);
  // A run that hangs (on a pipe, a device) is killed, so that its test fails
  // instead of waiting for ever.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  // With WNOHANG the call gives 0 while the child still runs, and its pid, with `status` filled
  // in, once it has ended.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The readers append to `result`, so it is complete, and may be returned, only after both joins.
  out_reader.join();
  err_reader.join();
  // A death by signal is numbered as a shell does it: SIGABRT, 6, gives 134.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string banner() { return "\n\n" + mark + " TALLIER 1.0\n\n"; }

}  // namespace e2e

#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace support {

// A program started with its stdout and stderr on pipes and stdin on
// /dev/null, unless its SpawnSetup says otherwise.
struct Child {
  pid_t pid = -1;
  int out = -1, err = -1;
  std::string spawnError;  // empty when it started
};

struct Finished {
  bool exited = false;  // false: killed by a signal, or still running at the deadline
  int status = -1;      // the exit status when exited
  int signal = 0;       // the signal that ended it otherwise
  bool timedOut = false;
  std::string out, err;
};

// How a child starts, where it differs from the usual: stdin from a file,
// descriptors among 0-2 closed, signals ignored as nohup ignores them.
struct SpawnSetup {
  std::string input = "/dev/null";
  std::vector<int> closed;
  std::vector<int> ignored;
};

inline Child Spawn(const std::vector<std::string>& arguments, const SpawnSetup& setup = {}) {
  Child child;
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) {
    child.spawnError = "pipe";
    return child;
  }
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    child.spawnError = "pipe";
    return child;
  }
  auto isClosed = [&](int fd) {
    for (const int c : setup.closed)
      if (c == fd) return true;
    return false;
  };
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, setup.input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  for (int fd = 0; fd <= 2; ++fd)
    if (isClosed(fd)) posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // An ignored signal stays ignored across exec: ignored here for the spawn.
  std::vector<struct sigaction> kept(setup.ignored.size());
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (std::size_t i = 0; i < setup.ignored.size(); ++i) sigaction(setup.ignored[i], &ignore, &kept[i]);
  const int rc = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
  for (std::size_t i = 0; i < setup.ignored.size(); ++i) sigaction(setup.ignored[i], &kept[i], nullptr);
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(errPipe[1]);
  child.out = outPipe[0];
  child.err = errPipe[0];
  for (const int fd : {1, 2}) {
    int& end = fd == 1 ? child.out : child.err;
    if (isClosed(fd)) {
      close(end);
      end = -1;
    }
  }
  if (rc != 0) {
    child.pid = -1;
    child.spawnError = std::string("posix_spawn: ") + std::strerror(rc);
  }
  return child;
}

// Collects the child's output until it ends; past the deadline it is killed
// so that a hanging run fails its test instead of the whole suite.
inline Finished Wait(Child& child, std::chrono::milliseconds timeout) {
  Finished result;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto remaining = [&] {
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  };
  std::string* sinks[2] = {&result.out, &result.err};
  int fds[2] = {child.out, child.err};
  while ((fds[0] >= 0 || fds[1] >= 0) && !result.timedOut) {
    pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    const int ready = poll(p, 2, remaining());
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      result.timedOut = true;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i]);
        fds[i] = -1;
      }
    }
  }
  for (int& fd : fds)
    if (fd >= 0) close(fd);
  child.out = child.err = -1;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) break;
    if (done < 0 && errno != EINTR) return result;
    if (result.timedOut || remaining() == 0) {
      result.timedOut = true;
      kill(child.pid, SIGKILL);
      waitpid(child.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  child.pid = -1;
  if (result.timedOut) return result;
  if (WIFEXITED(status)) {
    result.exited = true;
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

// Whether `signal` is in one of the sets of the process's status now:
// "SigIgn:" ignored, "SigCgt:" caught.
inline bool SignalIn(pid_t pid, const std::string& set, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(set, 0) == 0) return std::stoull(line.substr(set.size()), nullptr, 16) >> (signal - 1) & 1;
  return false;
}

// Runs a helper tool to its end; a tool that cannot be started finishes
// with the reason in `err`.
inline Finished RunTool(const std::vector<std::string>& command, std::chrono::milliseconds timeout) {
  Child child = Spawn(command);
  if (child.pid < 0) {
    Finished failed;
    failed.err = child.spawnError;
    return failed;
  }
  return Wait(child, timeout);
}

// True once the process has a handler installed for `signal`, so that a
// signal sent from then on is the program's to act on.
inline bool WaitUntilCatching(pid_t pid, int signal, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream status(path);
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigCgt:", 0) != 0) continue;
      const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
      if (caught >> (signal - 1) & 1) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace support

#include "host/study/study_jobs.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "services/keys/key_record.h"

namespace {

// In the child: the run, its outcome on the pipe, and the end of the
// process without running this program's exit handlers or flushing its
// parent's buffers.
[[noreturn]] void RunChild(const StudyRun& run, std::uint64_t pollsMax, IgnoredAtStart ignored, int fd) {
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  // A Ctrl+C at the terminal reaches the whole group: the sweep ends its
  // children itself, and a run never sees it as the break key.
  std::signal(SIGINT, SIG_IGN);
  if (!ignored.term) std::signal(SIGTERM, SIG_DFL);
  if (!ignored.hup) std::signal(SIGHUP, SIG_DFL);
  const StudyOutcome outcome = RunStudyRun(run, pollsMax);
  const auto* bytes = reinterpret_cast<const char*>(&outcome);
  for (std::size_t done = 0; done < sizeof outcome;) {
    const ssize_t n = write(fd, bytes + done, sizeof outcome - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(3);
    done += static_cast<std::size_t>(n);
  }
  _exit(0);
}

// How a child that gave no outcome ended, from its wait status.
std::string DescribeStatus(int status) {
  if (WIFSIGNALED(status)) {
    const int s = WTERMSIG(status);
    return "was killed by signal " + std::to_string(s) + " (" + strsignal(s) + ")";
  }
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status)) + " without a result";
  return "ended without a result";
}

// The run by index, board, window, clock and keys, for a message.
std::string Named(const StudyRun& run) {
  return "run " + std::to_string(run.index) + " (radius " + std::to_string(run.radius) + ", window [" +
         std::to_string(run.window.low) + ", " + std::to_string(run.window.high) + "], clock " + ClockText(run.clock) +
         ", keys " + RunKeys(run) + ")";
}

}  // namespace

bool StartJob(const std::vector<StudyRun>& runs, std::size_t position, std::uint64_t pollsMax, IgnoredAtStart ignored,
              std::vector<Job>& jobs, std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    for (const Job& j : jobs) close(j.fd);
    RunChild(runs[position], pollsMax, ignored, fds[1]);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    error = std::string("cannot start a process for ") + Named(runs[position]) + ": " + std::strerror(errno);
    return false;
  }
  Job job;
  job.pid = pid;
  job.fd = fds[0];
  job.position = position;
  jobs.push_back(job);
  return true;
}

int TakeFromJobs(std::vector<Job>& jobs, const std::vector<StudyRun>& runs, SweepResult& sweep, std::size_t& finished) {
  std::vector<pollfd> waiting;
  for (const Job& j : jobs) waiting.push_back({j.fd, POLLIN, 0});
  const int ready = poll(waiting.data(), waiting.size(), 250);
  if (ready < 0 && errno != EINTR) {
    sweep.error = std::string("cannot wait for the runs: ") + std::strerror(errno);
    return -1;
  }
  for (std::size_t i = jobs.size(); ready > 0 && i-- > 0;) {
    if (!(waiting[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    Job& j = jobs[i];
    auto* into = reinterpret_cast<char*>(&j.outcome);
    const ssize_t n = read(j.fd, into + j.got, sizeof j.outcome - j.got);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      j.got += static_cast<std::size_t>(n);
      if (j.got < sizeof j.outcome) continue;
    }
    // The whole outcome, or the end of the pipe: the child is done.
    close(j.fd);
    int status = 0;
    while (waitpid(j.pid, &status, 0) < 0 && errno == EINTR) {
    }
    const StudyRun& run = runs[j.position];
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (j.got == sizeof j.outcome && clean && j.outcome.run == run.index) {
      sweep.outcomes[j.position] = j.outcome;
      sweep.done[j.position] = true;
      ++finished;
    } else if (sweep.error.empty()) {
      sweep.error = Named(run) + ": its process " + DescribeStatus(status);
    }
    jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return ready < 0 ? 0 : ready;
}

void EndJobs(std::vector<Job>& jobs) {
  for (const Job& j : jobs) kill(j.pid, SIGKILL);
  for (const Job& j : jobs) {
    close(j.fd);
    while (waitpid(j.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  jobs.clear();
}

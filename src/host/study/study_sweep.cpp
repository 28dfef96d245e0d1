#include "host/study/study_sweep.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "services/common/key_record.h"
#include "services/system/signals.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;
extern "C" void OnStop(int signal) { stopSignal = signal; }

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Which of kStopSignals were ignored when the study started.
bool ignoredAtStart[3] = {};

// The stop signals set stopSignal and interrupt the wait for children
// (poll() returns at once). One ignored at start stays ignored, as in a run
// of the program: a sweep under nohup outlives the terminal.
void CatchStopSignals() {
  for (int i = 0; i < 3; ++i) ignoredAtStart[i] = !CatchUnlessIgnored(kStopSignals[i], OnStop, true);
}

struct Job {
  pid_t pid = -1;
  int fd = -1;
  std::size_t position = 0;  // in the runs given
  std::size_t got = 0;       // bytes of the outcome read so far
  StudyOutcome outcome;
};

// In the child: the run, its outcome on the pipe, and the end of the
// process without running this program's exit handlers or flushing its
// parent's buffers.
[[noreturn]] void RunChild(const StudyRun& run, std::uint64_t pollsMax, int fd) {
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  // A Ctrl+C at the terminal reaches the whole group: the sweep ends its
  // children itself, and a run never sees it as the break key.
  std::signal(SIGINT, SIG_IGN);
  if (!ignoredAtStart[1]) std::signal(SIGTERM, SIG_DFL);
  if (!ignoredAtStart[2]) std::signal(SIGHUP, SIG_DFL);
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

// The terminal's width, asked anew at each redraw so that a resized
// window is followed: the terminal's own, else $COLUMNS, else 80.
std::size_t TerminalColumns(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(columns, &end, 10);
    if (end != columns && *end == '\0' && n > 0 && n <= 10000) return n;
  }
  return 80;
}

// Progress on stderr: a bar redrawn in place on a terminal, a plain line
// every few seconds elsewhere.
struct Progress {
  bool enabled = false, tty = false;
  std::size_t total = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), last{};
  bool drawn = false;
  std::size_t drawnLength = 0;  // of the bar's line, to blank what a shorter one leaves

  // "MM:SS", or "H:MM:SS" from an hour on.
  static std::string Duration(double seconds) {
    const auto s = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
      std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
      std::snprintf(text, sizeof text, "%02lld:%02lld", s / 60, s % 60);
    return text;
  }

  // Redraws the bar (at most four times a second unless forced), or
  // writes a line when five seconds have passed or all runs are done.
  void show(std::size_t done, bool force) {
    if (!enabled) return;
    const auto now = std::chrono::steady_clock::now();
    const double since = std::chrono::duration<double>(now - last).count();
    if (!force && since < (tty ? 0.25 : 5.0)) return;
    if (!tty && force && done != total && since < 5.0) return;
    last = now;
    const double elapsed = std::chrono::duration<double>(now - start).count();
    const std::string left =
        done == 0 ? "--:--" : Duration(elapsed * static_cast<double>(total - done) / static_cast<double>(done));
    if (tty) {
      const std::size_t columns = TerminalColumns(STDERR_FILENO);
      std::string line = ProgressBarLine(done, total, Duration(elapsed), left, columns);
      const std::size_t length = line.size();
      // Blanks over the rest of a longer line before, within the width.
      const std::size_t blank = std::min(drawnLength, columns > 1 ? columns - 1 : 0);
      if (length < blank) line.append(blank - length, ' ');
      std::fprintf(stderr, "\r%s", line.c_str());
      drawnLength = length;
      drawn = true;
    } else {
      std::fprintf(stderr, "study: %zu/%zu runs done, %s elapsed, %s left\n", done, total, Duration(elapsed).c_str(),
                   left.c_str());
    }
    std::fflush(stderr);
  }
  // Ends the bar's line.
  void finish() {
    if (enabled && tty && drawn) std::fputc('\n', stderr);
  }
};

}  // namespace

std::string ProgressBarLine(std::size_t done, std::size_t total, const std::string& elapsed, const std::string& left,
                            std::size_t columns) {
  // Short of the last column: a terminal may wrap a line that fills it.
  const std::size_t room = columns > 1 ? columns - 1 : 0;
  constexpr std::size_t kWidest = 30, kNarrowest = 10;
  std::string count = std::to_string(done);
  count += '/';
  count += std::to_string(total);
  std::string texts[3];
  texts[0]
      .append(" ")
      .append(count)
      .append(" runs, ")
      .append(elapsed)
      .append(" elapsed, ")
      .append(left)
      .append(" left");
  texts[1].append(" ").append(count).append(", ").append(left).append(" left");
  texts[2].append(" ").append(count);
  for (const std::string& text : texts) {
    if (text.size() + 2 + kNarrowest > room) continue;
    const std::size_t width = std::min(kWidest, room - text.size() - 2);
    const std::size_t filled = total ? done * width / total : width;
    std::string line(1, '[');
    line.append(filled, '#').append(width - filled, '.').append(1, ']').append(text);
    return line;
  }
  // Too narrow for any bar: the count alone, as much of it as fits.
  return count.substr(0, room);
}

SweepResult RunSweep(const std::vector<StudyRun>& runs, const SweepSettings& settings) {
  SweepResult result;
  result.outcomes.resize(runs.size());
  result.done.assign(runs.size(), false);
  stopSignal = 0;
  CatchStopSignals();
  Progress progress;
  progress.enabled = settings.progress;
  progress.tty = isatty(STDERR_FILENO) == 1;
  progress.total = runs.size();
  progress.show(0, true);

  std::vector<Job> jobs;
  std::size_t next = 0, finished = 0;
  const unsigned most = settings.jobs == 0 ? 1 : settings.jobs;
  while ((next < runs.size() || !jobs.empty()) && !stopSignal && result.error.empty()) {
    while (next < runs.size() && jobs.size() < most && !stopSignal) {
      int fds[2];
      if (pipe(fds) != 0) {
        result.error = std::string("cannot make a pipe: ") + std::strerror(errno);
        break;
      }
      std::fflush(stdout);
      std::fflush(stderr);
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        for (const Job& j : jobs) close(j.fd);
        RunChild(runs[next], settings.pollsMax, fds[1]);
      }
      close(fds[1]);
      if (pid < 0) {
        close(fds[0]);
        result.error = std::string("cannot start a process for ") + Named(runs[next]) + ": " + std::strerror(errno);
        break;
      }
      Job job;
      job.pid = pid;
      job.fd = fds[0];
      job.position = next++;
      jobs.push_back(job);
    }
    if (!result.error.empty() || jobs.empty()) break;
    std::vector<pollfd> waiting;
    for (const Job& j : jobs) waiting.push_back({j.fd, POLLIN, 0});
    const int ready = poll(waiting.data(), waiting.size(), 250);
    if (ready < 0 && errno != EINTR) {
      result.error = std::string("cannot wait for the runs: ") + std::strerror(errno);
      break;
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
        result.outcomes[j.position] = j.outcome;
        result.done[j.position] = true;
        ++finished;
      } else if (result.error.empty()) {
        result.error = Named(run) + ": its process " + DescribeStatus(status);
      }
      jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(i));
    }
    progress.show(finished, ready > 0);
  }
  // Whatever stopped the sweep, no child outlives it.
  for (const Job& j : jobs) kill(j.pid, SIGKILL);
  for (const Job& j : jobs) {
    close(j.fd);
    while (waitpid(j.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  progress.finish();
  // What follows the sweep (its CSV and figures) has no children to end:
  // a stop signal ends it at once, as it would any other program.
  for (int i = 0; i < 3; ++i)
    if (!ignoredAtStart[i]) std::signal(kStopSignals[i], SIG_DFL);
  result.signal = stopSignal;
  return result;
}

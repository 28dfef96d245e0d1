#include "host/study/study_sweep.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "host/study/study_jobs.h"
#include "host/study/study_progress.h"
#include "services/system/signals.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;
extern "C" void OnStop(int signal) { stopSignal = signal; }

// The stop signals set stopSignal and interrupt the wait for children
// (poll() returns at once). One ignored at start stays ignored, as in a run
// of the program: a sweep under nohup outlives the terminal.
IgnoredAtStart CatchStopSignals() {
  IgnoredAtStart ignored;
  ignored.interrupt = !CatchUnlessIgnored(SIGINT, OnStop, true);
  ignored.term = !CatchUnlessIgnored(SIGTERM, OnStop, true);
  ignored.hup = !CatchUnlessIgnored(SIGHUP, OnStop, true);
  return ignored;
}

}  // namespace

SweepResult RunSweep(const std::vector<StudyRun>& runs, const SweepSettings& settings) {
  SweepResult result;
  result.outcomes.resize(runs.size());
  result.done.assign(runs.size(), false);
  if (settings.curves) result.curves.resize(runs.size());
  stopSignal = 0;
  const IgnoredAtStart ignored = CatchStopSignals();
  Progress progress;
  progress.enabled = settings.progress;
  progress.tty = isatty(STDERR_FILENO) == 1;
  progress.total = runs.size();
  ShowProgress(progress, 0, true);

  std::vector<Job> jobs;
  std::size_t next = 0, finished = 0;
  const unsigned most = settings.jobs == 0 ? 1 : settings.jobs;
  while ((next < runs.size() || !jobs.empty()) && !stopSignal && result.error.empty()) {
    while (next < runs.size() && jobs.size() < most && !stopSignal &&
           StartJob(runs, next, settings.pollsMax, settings.curves, ignored, jobs, result.error))
      ++next;
    if (!result.error.empty() || jobs.empty()) break;
    const int ready = TakeFromJobs(jobs, runs, result, finished);
    if (ready < 0) break;
    ShowProgress(progress, finished, ready > 0);
  }
  // Whatever stopped the sweep, no child outlives it.
  EndJobs(jobs);
  FinishProgress(progress);
  // What follows the sweep (its CSV and figures) has no children to end:
  // a stop signal ends it at once, as it would any other program.
  if (!ignored.interrupt) std::signal(SIGINT, SIG_DFL);
  if (!ignored.term) std::signal(SIGTERM, SIG_DFL);
  if (!ignored.hup) std::signal(SIGHUP, SIG_DFL);
  result.signal = stopSignal;
  return result;
}

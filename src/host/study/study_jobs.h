#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/study/study_plan.h"
#include "host/study/study_run.h"
#include "host/study/study_sweep.h"

// The sweep's children: a run each, in a fork of this process, its outcome
// sent back whole on a pipe.

// A run under way.
struct Job {
  pid_t pid = -1;
  int fd = -1;
  std::size_t position = 0;  // in the runs given
  std::size_t got = 0;       // bytes of the outcome, then of the curve, read so far
  StudyOutcome outcome;
  bool curves = false;  // the curve follows the outcome on the pipe
  StudyCurve curve;
};

// The stop signals that were ignored when the study started, which its
// children leave ignored too: a sweep under nohup outlives the terminal.
struct IgnoredAtStart {
  bool interrupt = false, term = false, hup = false;
};

// A child for runs[position], with its pipe, into `jobs`; false, with
// `error` naming the run, when no pipe or process can be made.
// With `curves`, the child records the run's curve and sends it after the outcome.
bool StartJob(const std::vector<StudyRun>& runs, std::size_t position, std::uint64_t pollsMax, bool curves,
              IgnoredAtStart ignored, std::vector<Job>& jobs, std::string& error);

// Waits up to a quarter of a second for the children's pipes, then reads
// the ready ones. A child whose outcome is whole or whose pipe has ended is
// reaped and leaves `jobs`: its outcome into `sweep` at its position and
// counted in `finished`, or its end named in sweep.error (the first only).
// The number of pipes that were ready; -1, with sweep.error, when the wait
// fails.
int TakeFromJobs(std::vector<Job>& jobs, const std::vector<StudyRun>& runs, SweepResult& sweep, std::size_t& finished);

// Kills and reaps every child left.
void EndJobs(std::vector<Job>& jobs);

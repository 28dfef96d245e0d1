#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/study/study_plan.h"
#include "host/study/study_run.h"

struct SweepSettings {
  std::uint64_t pollsMax = 100'000'000;
  unsigned jobs = 1;
  bool progress = true;  // on stderr
  bool curves = false;   // each run's curve too
};

struct SweepResult {
  // One per run, in the order of the runs given; done[i] tells whether
  // outcomes[i] holds a finished run.
  std::vector<StudyOutcome> outcomes;
  std::vector<bool> done;
  std::vector<std::vector<CurvePoint>> curves;  // with SweepSettings::curves, one per run
  int signal = 0;                               // the signal (SIGINT, SIGTERM, SIGHUP) that stopped the sweep
  std::string error;                            // a run whose process died, named; empty otherwise
};

// Runs each run in a child process of its own (a fork of this program),
// at most settings.jobs at once, and collects the outcomes. Stops early on
// SIGINT, SIGTERM or SIGHUP, or when a child dies; either way every child
// is ended and reaped before it returns, and the three signals are back at
// their default action (those ignored at the start stay ignored).
SweepResult RunSweep(const std::vector<StudyRun>& runs, const SweepSettings& settings);

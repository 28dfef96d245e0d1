#pragma once
#include <cstdint>

#include "host/study/study_plan.h"
#include "screen/machine.h"
#include "services/observe/run_observer.h"  // kSettleCheckEvery: how often the settled check runs

// How one run ended. Plain bytes, so that a child process can hand it to
// the sweep through a pipe.
struct StudyOutcome {
  std::uint64_t run = 0;         // the run's index, to match it up
  std::uint64_t settledAt = 0;   // that check's poll count (0 when unsettled)
  std::uint64_t polls = 0;       // the polls the run made in all
  std::uint64_t fateAt = 0;      // the poll the fate is known from (0 when open)
  std::uint64_t period = 0;      // cycling: the polls of one period (0 otherwise)
  std::int32_t live = 0;         // live cells at the end
  std::int32_t colours[6] = {};  // live cells shown in colour 1..6 at the end
  std::int32_t flickering = 0;   // cycling: the cells that change within a period
  std::uint8_t settled = 0;      // 1: ended at the first settled check
  std::uint8_t fate = 0;         // a Fate: open, died, settled or cycling
};

// A run's curve: the board counted at fixed sweeps of it (polls = sweeps x
// cells), up to the run's end. Plain bytes, as the outcome is.
inline constexpr std::size_t kMostCurvePoints = 64;  // 10 + 3 a decade reach 2^64 polls in 58
struct CurvePoint {
  std::uint64_t sweeps = 0, polls = 0;
  std::int32_t live = 0;
  std::int32_t colours[6] = {};
};
struct StudyCurve {
  std::uint32_t points = 0;
  CurvePoint point[kMostCurvePoints];
};

// The sweeps after `sweeps` at which a curve counts the board: every sweep
// up to 10, then 1, 2 and 5 times each power of ten (20, 50, 100, ...).
std::uint64_t NextCurveSweeps(std::uint64_t sweeps);

// Runs the whole program in this process on a headless machine at the
// run's clock, typing RunKeys(run), until its fate is known (it died,
// settled or cycles) or until `pollsMax` polls; then counts the board. Uses the
// program-wide state, so one run at a time per process.
// With `curve`, its points too.
StudyOutcome RunStudyRun(const StudyRun& run, std::uint64_t pollsMax, StudyCurve* curve = nullptr);

#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screen/machine.h"

// A rule window [low, high], 1 <= low <= high <= 6.
struct StudyWindow {
  int low = 1, high = 2;
  friend bool operator==(const StudyWindow&, const StudyWindow&) = default;
};

// One run of a sweep: which board, which window, which clock, and its place
// in the whole sweep.
struct StudyRun {
  std::uint64_t index = 0;  // 0-based; the CSV's `run` column
  int radius = 18;
  StudyWindow window;
  TimeOfDay clock;
};

// What the sweep is made of; the runs are every board x window x clock, in
// this nesting and order.
struct StudyPlan {
  std::vector<int> radii;
  std::vector<StudyWindow> windows;
  std::vector<TimeOfDay> clocks;
};

// The 21 windows 1 <= low <= high <= 6, low first, then high.
std::vector<StudyWindow> AllWindows();

// The runs of `plan`, index order, that belong to shard `shard` of `shards`
// (1-based): those whose index is shard - 1 modulo shards.
std::vector<StudyRun> PlanRuns(const StudyPlan& plan, std::uint64_t shard = 1, std::uint64_t shards = 1);

// `count` clocks from `seed`: SplitMix64 seeded with `seed`, each output
// taken modulo 8,640,000 as hundredths of a second since midnight.
std::vector<TimeOfDay> GeneratedClocks(std::uint64_t count, std::uint64_t seed);

// The --keys script of a run: the board's key at the title ("0" for radius
// 30, "1" for 18), then the keys that take the window from [1, 2] to the
// run's: right arrows (low - 1) and up arrows (high - low - 1); a width-one
// window first narrows [1, 2] with one down arrow, then moves right.
std::string RunKeys(const StudyRun& run);

// The polls that RunKeys needs to set the window: the title reads the
// board's key at the first poll, the board one arrow at each poll after it.
// A run stopped sooner would count a board under another window.
std::uint64_t WindowPolls(const StudyWindow& window);

// The number of cells on a board of radius N: 3N^2 + 3N + 1.
int BoardCells(int radius);

// The number of runs of `plan`: boards x windows x clocks.
std::uint64_t RunCount(const StudyPlan& plan);

// Run `index` of the whole plan (index < RunCount), as PlanRuns lists it,
// without listing the others.
StudyRun PlannedRun(const StudyPlan& plan, std::uint64_t index);

#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/study/share_interval.h"
#include "host/study/study_csv.h"
#include "host/study/study_look.h"
#include "services/observe/fate.h"

// A row's fate column.
Fate FateOf(const StudyRow& row);

// A run's time to end in sweeps of its board: fate_at / cells, for the
// runs that died or settled.
double SettleSweeps(const StudyRow& row);

// The quartiles of `count` times (linear interpolation between the sorted
// times: the p-quantile of n times is at 0-based rank p * (n - 1)).
struct Quartiles {
  std::size_t count = 0;
  double lower = 0, median = 0, upper = 0;
};

// One window on one board: its runs by fate with each share's interval,
// and the quartiles of the times to end of the runs that died or settled.
struct WindowSummary {
  StudyWindow window;
  std::size_t runs = 0;
  std::array<std::size_t, kFateCount> byFate{};
  std::array<Share, kFateCount> shares{};
  std::size_t settled = 0;  // the runs with a time to end; the quartiles are of these
  double lower = 0, median = 0, upper = 0;
  std::array<Quartiles, kFateCount> timeByFate{};  // of the timed fates alone
  double medianPeriod = 0;                         // of the cycling runs, in polls
};

struct BoardSummary {
  int radius = 18;
  int cells = 0;
  std::vector<WindowSummary> windows;  // low first, then high
};

// What a figure says about a sweep, from its rows alone.
struct StudySummary {
  std::vector<BoardSummary> boards;  // radius order
  std::size_t runs = 0;
  std::size_t windows = 0;                          // distinct windows over the boards
  std::vector<TimeOfDay> clocks;                    // distinct, in order of the day
  std::uint64_t pollsMaxLow = 0, pollsMaxHigh = 0;  // the range of polls_max
};

// Depends only on the rows' content, not on their order.
StudySummary SummarizeStudy(const std::vector<StudyRow>& rows);

// What the figures of a whole sweep of `plan` would be laid out for, before
// it runs: its boards, windows and clocks, with no run counted.
StudySummary PlannedSummary(const StudyPlan& plan, std::uint64_t pollsMax);

// A clock as hundredths of a second since midnight: the order of the day.
int ClockKey(const TimeOfDay& t);

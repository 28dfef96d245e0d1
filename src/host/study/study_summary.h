#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/study/study_csv.h"
#include "host/study/study_look.h"
#include "services/observe/fate.h"

// A row's fate column.
Fate FateOf(const StudyRow& row);

// A run's time to settle in sweeps of its board: settled_at / cells.
double SettleSweeps(const StudyRow& row);

// One window on one board: its runs by fate, and the quartiles of the
// settle times of the runs that settled (linear interpolation between the
// sorted times: the p-quantile of n times is at 0-based rank p * (n - 1)).
struct WindowSummary {
  StudyWindow window;
  std::size_t runs = 0;
  std::array<std::size_t, kFateCount> byFate{};
  std::size_t settled = 0;  // the runs with a time; the quartiles are of these
  double lower = 0, median = 0, upper = 0;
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

// A clock as hundredths of a second since midnight: the order of the day.
int ClockKey(const TimeOfDay& t);

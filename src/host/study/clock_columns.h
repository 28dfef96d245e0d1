#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "host/study/study_csv.h"
#include "host/study/study_look.h"
#include "host/study/study_summary.h"

// The clocks' figure has a column for each clock up to kMostClockColumns
// clocks; past that, consecutive clocks in order of the day share a column,
// so that the figure keeps its size, and the work of drawing it, whatever
// the count (a PNG is at most 32,767 pixels wide).
inline constexpr std::size_t kMostClockColumns = 800;

// The clocks in each column for `clocks` clocks: 1 up to `mostColumns`
// (at most kMostClockColumns), then the fewest that keep the columns within it.
std::size_t ClocksPerColumn(std::size_t clocks, std::size_t mostColumns = kMostClockColumns);

// The runs of one board that one cell of the figure shows: of one window,
// and of the clocks of one column.
struct ClockCell {
  std::array<std::size_t, kFateCount> byFate{};
  // The median time in sweeps of the cell's runs of each timed fate.
  std::array<double, kFateCount> median{};
  std::size_t runs = 0;
};

// A board's cells, a row a window of `board` (in its order) and a column
// for each `perColumn` clocks of `clocks` (distinct, in order of the day).
// Depends only on the rows' content, not on their order.
std::vector<std::vector<ClockCell>> ClockCells(const BoardSummary& board, const std::vector<StudyRow>& rows,
                                               const std::vector<TimeOfDay>& clocks, std::size_t perColumn);

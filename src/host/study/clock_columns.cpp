/*
 * Sorts study rows into a grid of windows by groups of consecutive clocks, and sums up each cell
 * as counts and median times by fate. Two maps, from clock to column and from window to line, are
 * built first, so that each row finds its cell by lookup. The medians wait until the rows are all
 * in, since they need a cell's times sorted.
 */
#include "host/study/clock_columns.h"

#include <algorithm>
#include <map>
#include <utility>

std::size_t ClocksPerColumn(std::size_t clocks, std::size_t mostColumns) {
  // At least 1, so that the division below never has a zero divisor.
  const std::size_t most = std::clamp<std::size_t>(mostColumns, 1, kMostClockColumns);
  // Rounded up: 801 clocks for 800 columns give 1600 / 800 = 2 a column, and so 401 columns.
  return clocks <= most ? 1 : (clocks + most - 1) / most;
}

std::vector<std::vector<ClockCell>> ClockCells(const BoardSummary& board, const std::vector<StudyRow>& rows,
                                               const std::vector<TimeOfDay>& clocks, std::size_t perColumn) {
  const std::size_t per = std::max<std::size_t>(perColumn, 1);
  const std::size_t columns = (clocks.size() + per - 1) / per;
  std::map<int, std::size_t> column;
  for (std::size_t i = 0; i < clocks.size(); ++i) column[ClockKey(clocks[i])] = i / per;
  std::map<std::pair<int, int>, std::size_t> line;
  for (std::size_t i = 0; i < board.windows.size(); ++i)
    line[{board.windows[i].window.low, board.windows[i].window.high}] = i;
  std::vector<std::vector<ClockCell>> cells(board.windows.size(), std::vector<ClockCell>(columns));
  // The times of each cell's timed fates, sorted for their medians below.
  std::vector<std::vector<std::array<std::vector<double>, kFateCount>>> times(
      board.windows.size(), std::vector<std::array<std::vector<double>, kFateCount>>(columns));
  for (const StudyRow& r : rows) {
    if (r.run.radius != board.radius) continue;
    const auto l = line.find({r.run.window.low, r.run.window.high});
    const auto c = column.find(ClockKey(r.run.clock));
    // A row of a window or clock that the figure does not have is left out, not an error.
    if (l == line.end() || c == column.end()) continue;
    ClockCell& cell = cells[l->second][c->second];
    const std::size_t fate = static_cast<std::size_t>(FateOf(r));
    ++cell.byFate[fate];
    ++cell.runs;
    times[l->second][c->second][fate].push_back(SettleSweeps(r));
  }
  for (std::size_t l = 0; l < cells.size(); ++l)
    for (std::size_t c = 0; c < columns; ++c)
      for (std::size_t f = 0; f < kFateCount; ++f) {
        std::vector<double>& t = times[l][c][f];
        if (t.empty()) continue;
        std::sort(t.begin(), t.end());
        const std::size_t half = t.size() / 2;
        // An even count takes the mean of the middle two: 2, 4, 10, 20 give 7.
        cells[l][c].median[f] = t.size() % 2 ? t[half] : (t[half - 1] + t[half]) / 2;
      }
  return cells;
}

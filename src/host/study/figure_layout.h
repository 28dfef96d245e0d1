#pragma once
#include <cstddef>

// Where the figures put things, in points at the printed size; what the
// tests read a figure's pixels by.

// A window's row at its least, and as far as a given height stretches it.
inline constexpr double kRowH = 10, kMostRowH = 20;
// The column of the windows' names; the gap between panels side by side.
inline constexpr double kLabelW = 26, kPanelGap = 14;
// The windows' figure's panel above and below its rows.
inline constexpr double kWindowsHead = 26, kWindowsFoot = 18;

// Where the windows' figure puts its columns in a panel at x, `width` wide:
// the four fates' shares side by side, the time to end on a log axis, and
// the numbers, where the width has room for them (numbersW 0 otherwise).
struct WindowsColumns {
  double shareX = 0, fateW = 0, fateGap = 4;  // fate k's column at shareX + k * (fateW + fateGap)
  double timeX = 0, timeW = 0;
  double numbersX = 0, numbersW = 0;
};
WindowsColumns WindowsLayout(double x, double width);

// The clocks' figure's grid: a cell `cellW` wide a run (or a column of
// `perColumn` clocks), each clock named above its cell when there is room;
// the grid's top is ClocksHead below the panel's.
struct ClocksGrid {
  double cellW = 18, rowH = kRowH;
  std::size_t perColumn = 1;
  bool clockNames = true;
};
double ClocksHead(const ClocksGrid& grid);

// x of `sweeps` on a log axis from kScaleLowest to kScaleHighest.
double LogX(double sweeps, double x0, double width);

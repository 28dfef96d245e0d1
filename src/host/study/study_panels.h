#pragma once
#include <cairo.h>

#include <string>
#include <vector>

#include "host/study/study_summary.h"

// A board's panel in each figure, laid out at the printed size: points.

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

// "radius 18, 1027 cells".
std::string BoardName(const BoardSummary& b);

// The windows' figure: a board's windows down, each one's share of runs by
// fate with its interval, and the time to end of its runs that died or
// settled. Its height is kWindowsHead + rows + kWindowsFoot.
void WindowsPanel(cairo_t* cr, const BoardSummary& b, double x, double y, double width, double rowH);

// The mark of a fate's median time to end, in its colour of the scale:
// died a circle, settled a square.
void TimeMark(cairo_t* cr, std::size_t fate, double x, double y, double median);

// The clocks' figure: windows down, clocks across, a cell `cellW` wide a
// run (or a column of `perColumn` clocks), each clock named above its cell
// when there is room; the panel's height.
struct ClocksGrid {
  double cellW = 18, rowH = kRowH;
  std::size_t perColumn = 1;
  bool clockNames = true;
};
double ClocksHead(const ClocksGrid& grid);
void ClocksPanel(cairo_t* cr, const BoardSummary& b, const std::vector<StudyRow>& rows,
                 const std::vector<TimeOfDay>& clocks, double x, double y, const ClocksGrid& grid, double& height);

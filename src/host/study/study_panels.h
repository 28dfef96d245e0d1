#pragma once
#include <cairo.h>

#include <string>
#include <vector>

#include "host/study/figure_layout.h"
#include "host/study/study_summary.h"

// A board's panel in each figure, laid out at the printed size: points.

// "radius 18, 1027 cells".
std::string BoardName(const BoardSummary& b);

// The windows' figure: a board's windows down, each one's share of runs by
// fate with its interval, and the time to end of its runs that died or
// settled. Its height is kWindowsHead + rows + kWindowsFoot.
void WindowsPanel(cairo_t* cr, const BoardSummary& b, double x, double y, double width, double rowH);

// The mark of a fate's median time to end, in its colour of the scale:
// died a circle, settled a square.
void TimeMark(cairo_t* cr, std::size_t fate, double x, double y, double median);

// The clocks' figure: windows down, clocks across, laid out by `grid`; the
// panel's height.
void ClocksPanel(cairo_t* cr, const BoardSummary& b, const std::vector<StudyRow>& rows,
                 const std::vector<TimeOfDay>& clocks, double x, double y, const ClocksGrid& grid, double& height);

#pragma once
#include <cairo.h>

#include <string>
#include <vector>

#include "host/study/study_summary.h"

// A board's panel in each figure.

// Points: a window's row in both figures and the column of its name; the
// windows' figure's columns and a panel's width, the gap after it apart.
inline constexpr double kRowH = 15, kLabelW = 44, kShareW = 90, kShareGap = 24, kTimeW = 210, kNumbersW = 136,
                        kPanelGap = 26;
inline constexpr double kPanelW = kLabelW + kShareW + kShareGap + kTimeW + 8 + kNumbersW;

// "radius 18, 1027 cells".
std::string BoardName(const BoardSummary& b);

// The windows' figure: a board's windows down, each one's share of runs by
// fate and its settle time.
void WindowsPanel(cairo_t* cr, const BoardSummary& b, double x, double y);

// The clocks' figure: windows down, clocks across, a cell `cellW` wide a
// run; the panel's `height`.
void ClocksPanel(cairo_t* cr, const BoardSummary& b, const std::vector<StudyRow>& rows,
                 const std::vector<TimeOfDay>& clocks, double x, double y, double cellW, double& height);

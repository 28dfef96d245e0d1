#pragma once
#include <cairo.h>

#include <vector>

#include "host/study/study_run.h"
#include "host/study/study_summary.h"

// The curves' figure: for each board, a small panel a window, the share of
// the board's cells that are live against sweeps on a log axis, the median
// over its runs as a line and their interquartile range as a band; a run
// that has ended keeps its last value. `curves` holds each row's points, in
// the rows' order. The height drawn, from y.
double CurvesPanels(cairo_t* cr, const StudySummary& s, const std::vector<StudyRow>& rows,
                    const std::vector<std::vector<CurvePoint>>& curves, double x, double y, double width, double rowH);

// The line and band's key at (x, y), wrapped within `width`; its height.
double CurvesKey(cairo_t* cr, double x, double y, double width);

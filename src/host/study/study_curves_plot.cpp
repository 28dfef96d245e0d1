/*
 * Draws a small panel for each window of each board, showing the live share of its cells against
 * sweeps, and the key to read them by. CurvesPanels fixes one axis from the longest run, groups
 * the row indexes by radius and window, and lays the panels out in a grid. For each sampled sweep
 * count, Panel gathers the runs' shares through ShareAt and reduces them to quartiles with
 * Quantile. Rows and curves are read by the same index, so they must stay in step.
 */
#include "host/study/study_curves_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "host/study/study_drawing.h"
#include "host/study/study_panels.h"

namespace {

// kInset is the room left of each box for its 1 and 0 labels; the band's grey is shared, so the
// key matches the panels.
constexpr double kGap = 6, kLeast = 54, kInset = 9, kBandGrey = 0.8;

// Interpolates between neighbouring ranks: four values at p = 0.25 give rank 0.75, three quarters
// of the way from the first to the second. The list must be ascending and not empty, or size() - 1
// wraps round.
double Quantile(const std::vector<double>& sorted, double p) {
  const double rank = p * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(rank));
  // Keeps the upper neighbour inside the list at p = 1 or with a single value.
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (rank - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

// A run's share live after `sweeps`: its point there, or once it has ended
// its share at the end.
double ShareAt(const StudyRow& r, const std::vector<CurvePoint>& points, std::uint64_t sweeps) {
  const double cells = BoardCells(r.run.radius);
  // Matches by equality, so the sweeps asked for must be counts that the curves were recorded at.
  for (const CurvePoint& p : points)
    if (p.sweeps == sweeps) return p.live / cells;
  return r.outcome.live / cells;
}

struct Band {
  std::vector<double> x, lower, median, upper;
};

void Panel(cairo_t* cr, const std::string& name, const std::vector<std::size_t>& runs,
           const std::vector<StudyRow>& rows, const std::vector<std::vector<CurvePoint>>& curves,
           const std::vector<std::uint64_t>& sweeps, int decades, double x, double y, double w, double h) {
  Text(cr, name, x + kInset, y, kText);
  const double bx = x + kInset, by = y + 9, bw = w - kInset, bh = h;
  // One sweep falls on the left edge, as its logarithm is 0; with 3 decades, 100 sweeps falls two
  // thirds across.
  const auto X = [&](double s) { return bx + std::log10(s) / decades * bw; };
  const auto Y = [&](double share) { return by + bh - share * bh; };
  Band band;
  for (const std::uint64_t s : sweeps) {
    std::vector<double> shares;
    for (const std::size_t i : runs) shares.push_back(ShareAt(rows[i], curves[i], s));
    // Quantile needs a value; a window without runs keeps its band empty and shows only its frame
    // and axes.
    if (shares.empty()) continue;
    std::sort(shares.begin(), shares.end());
    band.x.push_back(X(static_cast<double>(s)));
    band.lower.push_back(Y(Quantile(shares, 0.25)));
    band.median.push_back(Y(Quantile(shares, 0.5)));
    band.upper.push_back(Y(Quantile(shares, 0.75)));
  }
  Line(cr, bx, Y(0.5), bx + bw, Y(0.5), 0.3, 0.8);
  for (int e = 1; e < decades; ++e) Line(cr, X(std::pow(10, e)), by, X(std::pow(10, e)), by + bh, 0.3, 0.8);
  if (!band.x.empty()) {
    cairo_set_source_rgb(cr, kBandGrey, kBandGrey, kBandGrey);
    // The strokes above left no current path, so the first cairo_line_to only sets the starting
    // point. The outline runs along the upper quartile and back along the lower to close one
    // shape.
    for (std::size_t i = 0; i < band.x.size(); ++i) cairo_line_to(cr, band.x[i], band.upper[i]);
    for (std::size_t i = band.x.size(); i-- > 0;) cairo_line_to(cr, band.x[i], band.lower[i]);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.8);
    for (std::size_t i = 0; i < band.x.size(); ++i) cairo_line_to(cr, band.x[i], band.median[i]);
    cairo_stroke(cr);
  }
  Outline(cr, bx, by, bw, bh, 0.4);
  Text(cr, "1", bx - 1.5, by - 3.5, kSmallText, Align::Right);
  Text(cr, "0", bx - 1.5, by + bh - 4, kSmallText, Align::Right);
  const int step = decades > 4 ? 2 : 1;
  for (int e = 0; e <= decades; e += step)
    Text(cr, Power(e), X(std::pow(10, e)), by + bh + 0.5, kSmallText, Align::Centre);
}

}  // namespace

double CurvesPanels(cairo_t* cr, const StudySummary& s, const std::vector<StudyRow>& rows,
                    const std::vector<std::vector<CurvePoint>>& curves, double x, double y, double width, double rowH) {
  // One axis for every panel, so that they compare: from 1 sweep to the
  // decade past the longest run, at the points a curve counts at.
  std::uint64_t longest = 10;
  // Whole sweeps, rounded down; the start at 10 holds even with no rows.
  for (const StudyRow& r : rows)
    longest = std::max<std::uint64_t>(longest, r.outcome.polls / static_cast<std::uint64_t>(BoardCells(r.run.radius)));
  // The least power of ten that reaches the longest run: 340 and 1000 both give 3, 1001 gives 4.
  int decades = 1;
  while (std::pow(10, decades) < static_cast<double>(longest)) ++decades;
  std::vector<std::uint64_t> sweeps;
  for (std::uint64_t p = 1; p <= longest; p = NextCurveSweeps(p)) sweeps.push_back(p);
  std::map<std::pair<int, std::pair<int, int>>, std::vector<std::size_t>> runs;
  for (std::size_t i = 0; i < rows.size(); ++i)
    runs[{rows[i].run.radius, {rows[i].run.window.low, rows[i].run.window.high}}].push_back(i);
  // n panels need n * kLeast + (n - 1) * kGap, hence the gap added to the width: 354 gives 6
  // columns of exactly 54. A narrower figure than kLeast still gets one column.
  const int columns = std::max(1, static_cast<int>((width + kGap) / (kLeast + kGap)));
  const double pw = (width - kGap * (columns - 1)) / columns, boxH = 3.2 * rowH, ph = 9 + boxH + 12;
  const double top = y;
  for (const BoardSummary& b : s.boards) {
    Text(cr, BoardName(b), x, y, kText, Align::Left, true);
    y += 12;
    for (std::size_t i = 0; i < b.windows.size(); ++i) {
      const int column = static_cast<int>(i % static_cast<std::size_t>(columns));
      if (i > 0 && column == 0) y += ph;
      const StudyWindow& w = b.windows[i].window;
      char name[16];
      std::snprintf(name, sizeof name, "[%d, %d]", w.low, w.high);
      // Indexing the map adds an empty list for a window that no row has, which Panel accepts.
      Panel(cr, name, runs[{b.radius, {w.low, w.high}}], rows, curves, sweeps, decades, x + column * (pw + kGap), y, pw,
            boxH);
    }
    y += ph + 4;
  }
  return y - top;
}

double CurvesKey(cairo_t* cr, double x, double y, double width) {
  cairo_set_source_rgb(cr, kBandGrey, kBandGrey, kBandGrey);
  cairo_rectangle(cr, x, y, 16, 7);
  cairo_fill(cr);
  Line(cr, x, y + 3.5, x + 16, y + 3.5, 0.8);
  // At least 10, so that whatever follows clears the swatch even under a single line of text.
  return std::max(10.0, WrappedText(cr,
                                    "median over the runs, and their interquartile range: the share of the board's "
                                    "cells that are live (0 to 1) against sweeps of the board",
                                    x + 20, y - 1.5, kText, width - 20));
}

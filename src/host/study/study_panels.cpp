/*
 * Draws one board's panel for the windows' figure or the clocks' figure, from a summary made
 * beforehand. Both panels are laid out in points from their top left corner, with the windows
 * kRowH apart down the page and the fates stacked in kShownOrder. The heads' heights, 44 points in
 * one and 70 or 24 in the other, are repeated where study_plot.cpp sizes the page, so they must
 * change together.
 */
#include "host/study/study_panels.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

#include "host/study/clock_columns.h"
#include "host/study/study_drawing.h"
#include "host/study/study_look.h"
#include "services/keys/key_record.h"
#include "services/text/grouped_number.h"

namespace {

std::string WindowName(const StudyWindow& w) {
  char text[16];
  std::snprintf(text, sizeof text, "[%d, %d]", w.low, w.high);
  return text;
}

}  // namespace

std::string BoardName(const BoardSummary& b) {
  return "radius " + std::to_string(b.radius) + ", " + std::to_string(b.cells) + " cells";
}

void WindowsPanel(cairo_t* cr, const BoardSummary& b, double x, double y) {
  Text(cr, BoardName(b), x, y, 12, Align::Left, true);
  // Three columns from left to right: the bars start at sx, the time axis at tx and the figures in
  // words at nx.
  const double sx = x + kLabelW, tx = sx + kShareW + kShareGap, nx = tx + kTimeW + 8;
  const double top = y + 44, rows = static_cast<double>(b.windows.size()) * kRowH;
  // Axes: shares and sweeps above, polls (the secondary label) below.
  Text(cr, "share of runs", sx + kShareW / 2, y + 18, 8, Align::Centre);
  Text(cr, "time to settle, sweeps", tx + kTimeW / 2, y + 18, 8, Align::Centre);
  Text(cr, "settled: median (IQR)", nx, y + 18, 8);
  for (int p = 0; p <= 100; p += 50) {
    const double px = sx + kShareW * p / 100.0;
    Text(cr, std::to_string(p) + "%", px, top - 12, 7, Align::Centre);
    Line(cr, px, top - 2, px, top + rows, 0.3, 0.7);
  }
  // One tick a decade, from 0.1 to 10,000 sweeps, at the place LogX gives the medians below.
  for (int e = -1; e <= 4; ++e) {
    const double px = LogX(std::pow(10, e), tx, kTimeW);
    Text(cr, Power(e), px, top - 12, 7, Align::Centre);
    Line(cr, px, top - 2, px, top + rows, 0.3, 0.7);
  }
  // The lower axis is the same scale counted in polls, a sweep being b.cells polls. Rounding lo up
  // and hi down keeps the ticks within the scale's ends.
  const double lo = std::log10(kScaleLowest * b.cells), hi = std::log10(kScaleHighest * b.cells);
  for (int e = static_cast<int>(std::ceil(lo)); e <= static_cast<int>(std::floor(hi)); ++e) {
    // Turned back into sweeps to be placed: on 1027 cells, 10^4 polls stand at about 9.74 sweeps.
    const double px = LogX(std::pow(10, e) / b.cells, tx, kTimeW);
    Line(cr, px, top + rows, px, top + rows + 3, 0.5);
    Text(cr, Power(e), px, top + rows + 3, 7, Align::Centre);
  }
  Text(cr, "polls (sweeps × " + GroupedNumber(static_cast<std::uint64_t>(b.cells)) + ")", tx + kTimeW / 2,
       top + rows + 13, 8, Align::Centre);
  Outline(cr, tx, top - 2, kTimeW, rows + 2, 0.5);
  for (std::size_t i = 0; i < b.windows.size(); ++i) {
    const WindowSummary& w = b.windows[i];
    const double ry = top + static_cast<double>(i) * kRowH, mid = ry + kRowH / 2;
    TextMid(cr, WindowName(w.window), sx - 6, mid, 9, Align::Right);
    double at = sx;
    for (const std::size_t f : kShownOrder) {
      // A fate with 3 of 12 runs takes a quarter of kShareW; `at` carries the right edge on to the
      // next fate.
      const double width = kShareW * static_cast<double>(w.byFate[f]) / static_cast<double>(w.runs);
      if (width > 0) FillFate(cr, f, at, ry + 2, width, kRowH - 4);
      at += width;
    }
    Outline(cr, sx, ry + 2, kShareW, kRowH - 4);
    const std::string count = std::to_string(w.settled) + "/" + std::to_string(w.runs);
    // With no settled run there is no median or interval to mark, so the row gets its count alone
    // and the loop moves on.
    if (w.settled == 0) {
      TextMid(cr, "none settled", tx + kTimeW / 2, mid, 8, Align::Centre);
      TextMid(cr, count, nx, mid, 8);
      continue;
    }
    // Drawn before the square, which then covers the line's middle.
    Line(cr, LogX(w.lower, tx, kTimeW), mid, LogX(w.upper, tx, kTimeW), mid, 1.5);
    const double mx = LogX(w.median, tx, kTimeW);
    cairo_rectangle(cr, mx - 3.5, mid - 3.5, 7, 7);
    const Rgb c = ScaleColour(w.median);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    // Keeps the path for the black outline; a plain cairo_fill would clear it and leave the stroke
    // nothing to draw.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    TextMid(cr, count + ": " + Decimal(w.median) + " (" + Decimal(w.lower) + "–" + Decimal(w.upper) + ")", nx, mid, 8);
  }
}

void ClocksPanel(cairo_t* cr, const BoardSummary& b, const std::vector<StudyRow>& rows,
                 const std::vector<TimeOfDay>& clocks, double x, double y, double cellW, double& height) {
  Text(cr, BoardName(b), x, y, 12, Align::Left, true);
  // The clocks are named only over columns at least 8 points wide; narrower ones get a single line
  // of text and a lower head.
  const bool labels = cellW >= 8;
  const double gx = x + kLabelW, top = y + (labels ? 70 : 24);
  const std::size_t per = ClocksPerColumn(clocks.size());
  const std::vector<std::vector<ClockCell>> cells = ClockCells(b, rows, clocks, per);
  // With no windows there is no first row to measure, so the panel has no columns.
  const std::size_t columns = cells.empty() ? 0 : cells[0].size();
  if (labels) {
    for (std::size_t i = 0; i < clocks.size(); ++i) {
      // The move and the quarter turn hold for one label; without the restore they would add up
      // from clock to clock.
      cairo_save(cr);
      cairo_translate(cr, gx + (static_cast<double>(i) + 0.5) * cellW - 4, top - 3);
      // A negative angle turns anticlockwise here, as y grows downwards, so the label reads
      // upwards from the cells' top edge.
      cairo_rotate(cr, -M_PI / 2);
      Text(cr, ClockText(clocks[i]), 0, 0, 7);
      cairo_restore(cr);
    }
  } else {
    Text(cr,
         GroupedNumber(clocks.size()) + " clocks, in order of the day" +
             (per > 1 ? ", " + GroupedNumber(per) + " to a column" : std::string()),
         gx, top - 12, 8);
  }
  for (std::size_t i = 0; i < b.windows.size(); ++i)
    TextMid(cr, WindowName(b.windows[i].window), gx - 6, top + (static_cast<double>(i) + 0.5) * kRowH, 9, Align::Right);
  // A cell of one run is its fate; one of more is a band a fate, top down
  // in the legend's order, as high as its share of the cell's runs.
  for (std::size_t l = 0; l < cells.size(); ++l)
    for (std::size_t c = 0; c < columns; ++c) {
      const ClockCell& cell = cells[l][c];
      const double cx = gx + static_cast<double>(c) * cellW;
      double cy = top + static_cast<double>(l) * kRowH;
      for (const std::size_t fate : kShownOrder) {
        // Skipping absent fates also keeps a cell that counts no runs blank, as the division below
        // is never reached for it.
        if (cell.byFate[fate] == 0) continue;
        // With 4 runs, 3 of one fate and 1 of another, the bands are three quarters and one
        // quarter of kRowH.
        const double h = kRowH * static_cast<double>(cell.byFate[fate]) / static_cast<double>(cell.runs);
        FillFate(cr, fate, cx, cy, cellW, h,
                 Look(fate).timed ? std::optional<Rgb>(ScaleColour(cell.median[fate])) : std::nullopt);
        cy += h;
      }
    }
  const double gw = cellW * static_cast<double>(columns), gh = kRowH * static_cast<double>(b.windows.size());
  // White rules between the cells, where the cells are wide enough.
  if (cellW >= 4)
    for (std::size_t i = 1; i < columns; ++i) {
      const double lx = gx + static_cast<double>(i) * cellW;
      Line(cr, lx, top, lx, top + gh, 0.5, 1);
    }
  for (std::size_t i = 1; i < b.windows.size(); ++i) {
    const double ly = top + static_cast<double>(i) * kRowH;
    Line(cr, gx, ly, gx + gw, ly, 0.5, 1);
  }
  // Comes after the white rules, whose ends would otherwise cut into the frame.
  Outline(cr, gx, top, gw, gh);
  // Head and rows together, which the caller needs to place the legend under the tallest panel.
  height = top - y + gh;
}

#include "host/study/study_panels.h"

#include <algorithm>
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

// A share's bar in its column and its interval over it: a black whisker
// on a white casing, which reads on every fate's fill.
void ShareBar(cairo_t* cr, std::size_t fate, const Share& s, double x, double w, double y, double h) {
  cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  if (s.share > 0) FillFate(cr, fate, x, y, w * s.share, h);
  Outline(cr, x, y, w, h, 0.3);
  const double mid = y + h / 2, lo = x + w * s.low, hi = x + w * s.high;
  for (const auto& [width, grey] : {std::pair{1.8, 1.0}, std::pair{0.7, 0.0}}) {
    Line(cr, lo, mid, hi, mid, width, grey);
    Line(cr, lo, mid - h * 0.3, lo, mid + h * 0.3, width, grey);
    Line(cr, hi, mid - h * 0.3, hi, mid + h * 0.3, width, grey);
  }
}

}  // namespace

void TimeMark(cairo_t* cr, std::size_t fate, double x, double y, double median) {
  if (static_cast<Fate>(fate) == Fate::Died)
    cairo_arc(cr, x, y, 2.3, 0, 2 * M_PI);
  else
    cairo_rectangle(cr, x - 2.1, y - 2.1, 4.2, 4.2);
  const Rgb c = ScaleColour(median);
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);
}

WindowsColumns WindowsLayout(double x, double width) {
  WindowsColumns c;
  const double rest = width - kLabelW;
  c.shareX = x + kLabelW;
  double shareW = 0;
  if (width >= 400) {
    shareW = 0.36 * rest;
    c.timeW = 0.30 * rest;
  } else {
    shareW = 0.52 * (rest - 8);
  }
  c.fateW = (shareW - 3 * c.fateGap) / 4;
  c.timeX = c.shareX + shareW + 8;
  if (width < 400) c.timeW = x + width - c.timeX - 2;
  if (width >= 400) {
    c.numbersX = c.timeX + c.timeW + 6;
    c.numbersW = x + width - c.numbersX;
  }
  return c;
}

std::string BoardName(const BoardSummary& b) {
  return "radius " + std::to_string(b.radius) + ", " + std::to_string(b.cells) + " cells";
}

void WindowsPanel(cairo_t* cr, const BoardSummary& b, double x, double y, double width, double rowH) {
  const WindowsColumns c = WindowsLayout(x, width);
  const double right = x + width;
  Text(cr, BoardName(b), x, y, kText, Align::Left, true);
  const double top = y + kWindowsHead, rows = static_cast<double>(b.windows.size()) * rowH;
  // The fates' names, staggered on two lines where the columns are too
  // narrow for them side by side.
  bool stagger = false;
  for (const std::size_t f : kShownOrder)
    stagger = stagger || TextWidth(cr, FateName(static_cast<Fate>(f)), kSmallText) > c.fateW + c.fateGap;
  for (std::size_t k = 0; k < kFateCount; ++k) {
    const double fx = c.shareX + static_cast<double>(k) * (c.fateW + c.fateGap);
    TextWithin(cr, FateName(static_cast<Fate>(kShownOrder[k])), fx + c.fateW / 2,
               stagger && k % 2 == 0 ? y + 9 : y + 16, kSmallText, Align::Centre, x, c.timeX - 4);
  }
  const double shareW = 4 * c.fateW + 3 * c.fateGap;
  const std::string shares = "share of runs (0–100%), 95% interval";
  TextWithin(cr, TextWidth(cr, shares, kSmallText) <= shareW + kLabelW ? shares : "share, 95% interval",
             c.shareX + shareW / 2, top + rows + 3, kSmallText, Align::Centre, x, c.timeX - 4);
  const double timeLeft = c.timeX - 8, timeRight = c.numbersW > 0 ? c.numbersX - 4 : right;
  // The longest of `names` that fits over the time axis.
  const auto fitting = [&](std::initializer_list<std::string> names) {
    for (const std::string& n : names)
      if (TextWidth(cr, n, kSmallText) <= timeRight - timeLeft) return n;
    return *(names.end() - 1);
  };
  TextWithin(cr, fitting({"time to end, sweeps", "time, sweeps", "sweeps"}), c.timeX + c.timeW / 2, y + 9, kSmallText,
             Align::Centre, timeLeft, timeRight);
  if (c.numbersW > 0) Text(cr, "ended: median (IQR)", c.numbersX, y + 9, kSmallText);
  // Every decade labelled where there is room for its label, every other
  // one otherwise.
  const int step = c.timeW / 5 < 16 ? 2 : 1;
  for (int e = -1; e <= 4; ++e) {
    const double px = LogX(std::pow(10, e), c.timeX, c.timeW);
    if ((e + 1) % step == 0) Text(cr, Power(e), px, y + 16, kSmallText, Align::Centre);
    Line(cr, px, top - 2, px, top + rows, 0.3, 0.75);
  }
  const double lo = std::log10(kScaleLowest * b.cells), hi = std::log10(kScaleHighest * b.cells);
  for (int e = static_cast<int>(std::ceil(lo)); e <= static_cast<int>(std::floor(hi)); e += 2 * step) {
    const double px = LogX(std::pow(10, e) / b.cells, c.timeX, c.timeW);
    Line(cr, px, top + rows, px, top + rows + 2, 0.4);
    Text(cr, Power(e), px, top + rows + 2, kSmallText, Align::Centre);
  }
  const std::string cells = GroupedNumber(static_cast<std::uint64_t>(b.cells));
  TextWithin(cr, fitting({"polls (sweeps × " + cells + ")", "polls (× " + cells + ")", "polls"}), c.timeX + c.timeW / 2,
             top + rows + 10, kSmallText, Align::Centre, timeLeft, timeRight);
  Outline(cr, c.timeX, top - 2, c.timeW, rows + 2, 0.4);
  const std::size_t died = static_cast<std::size_t>(Fate::Died), settled = static_cast<std::size_t>(Fate::Settled);
  for (std::size_t i = 0; i < b.windows.size(); ++i) {
    const WindowSummary& w = b.windows[i];
    const double ry = top + static_cast<double>(i) * rowH, mid = ry + rowH / 2;
    TextMid(cr, WindowName(w.window), c.shareX - 3, mid, kText, Align::Right);
    for (std::size_t k = 0; k < kFateCount; ++k) {
      const std::size_t f = kShownOrder[k];
      ShareBar(cr, f, w.shares[f], c.shareX + static_cast<double>(k) * (c.fateW + c.fateGap), c.fateW, ry + 1.5,
               rowH - 3);
    }
    if (w.settled == 0) {
      TextMid(cr, "none ended", c.timeX + c.timeW / 2, mid, kSmallText, Align::Centre);
    } else {
      const bool both = w.timeByFate[died].count > 0 && w.timeByFate[settled].count > 0;
      for (const std::size_t f : {died, settled}) {
        const Quartiles& q = w.timeByFate[f];
        if (q.count == 0) continue;
        const double my = both ? mid + (f == died ? -1.8 : 1.8) : mid;
        Line(cr, LogX(q.lower, c.timeX, c.timeW), my, LogX(q.upper, c.timeX, c.timeW), my, 0.8);
        TimeMark(cr, f, LogX(q.median, c.timeX, c.timeW), my, q.median);
      }
    }
    if (c.numbersW <= 0) continue;
    const std::string counts =
        "died " + GroupedNumber(w.byFate[died]) + ", settled " + GroupedNumber(w.byFate[settled]);
    const std::string numbers =
        w.settled == 0 ? counts
                       : counts + ": " + Decimal(w.median) + " (" + Decimal(w.lower) + "–" + Decimal(w.upper) + ")";
    // The numbers of many runs at the smaller size rather than over the edge.
    TextMid(cr, numbers, c.numbersX, mid, TextWidth(cr, numbers, kText) <= c.numbersW ? kText : kSmallText);
  }
}

double ClocksHead(const ClocksGrid& grid) { return grid.clockNames ? 52 : 20; }

void ClocksPanel(cairo_t* cr, const BoardSummary& b, const std::vector<StudyRow>& rows,
                 const std::vector<TimeOfDay>& clocks, double x, double y, const ClocksGrid& grid, double& height) {
  Text(cr, BoardName(b), x, y, kText, Align::Left, true);
  const double gx = x + kLabelW, top = y + ClocksHead(grid), cellW = grid.cellW, rowH = grid.rowH;
  const std::vector<std::vector<ClockCell>> cells = ClockCells(b, rows, clocks, grid.perColumn);
  const std::size_t columns = cells.empty() ? 0 : cells[0].size();
  if (grid.clockNames) {
    for (std::size_t i = 0; i < clocks.size(); ++i) {
      cairo_save(cr);
      cairo_translate(cr, gx + (static_cast<double>(i) + 0.5) * cellW - kSmallText * 0.6, top - 2);
      cairo_rotate(cr, -M_PI / 2);
      Text(cr, ClockText(clocks[i]), 0, 0, kSmallText);
      cairo_restore(cr);
    }
  } else {
    Text(cr,
         GroupedNumber(clocks.size()) + " clocks, in order of the day" +
             (grid.perColumn > 1 ? ", " + GroupedNumber(grid.perColumn) + " to a column" : std::string()),
         gx, top - 9, kSmallText);
  }
  for (std::size_t i = 0; i < b.windows.size(); ++i)
    TextMid(cr, WindowName(b.windows[i].window), gx - 3, top + (static_cast<double>(i) + 0.5) * rowH, kText,
            Align::Right);
  // A cell of one run is its fate; one of more is a band a fate, top down
  // in the legend's order, as high as its share of the cell's runs.
  for (std::size_t l = 0; l < cells.size(); ++l)
    for (std::size_t c = 0; c < columns; ++c) {
      const ClockCell& cell = cells[l][c];
      const double cx = gx + static_cast<double>(c) * cellW;
      double cy = top + static_cast<double>(l) * rowH;
      for (const std::size_t fate : kShownOrder) {
        if (cell.byFate[fate] == 0) continue;
        const double h = rowH * static_cast<double>(cell.byFate[fate]) / static_cast<double>(cell.runs);
        FillFate(cr, fate, cx, cy, cellW, h,
                 Look(fate).timed ? std::optional<Rgb>(ScaleColour(cell.median[fate])) : std::nullopt);
        cy += h;
      }
    }
  const double gw = cellW * static_cast<double>(columns), gh = rowH * static_cast<double>(b.windows.size());
  // White rules between the cells, where the cells are wide enough.
  if (cellW >= 4)
    for (std::size_t i = 1; i < columns; ++i) {
      const double lx = gx + static_cast<double>(i) * cellW;
      Line(cr, lx, top, lx, top + gh, 0.4, 1);
    }
  for (std::size_t i = 1; i < b.windows.size(); ++i) {
    const double ly = top + static_cast<double>(i) * rowH;
    Line(cr, gx, ly, gx + gw, ly, 0.4, 1);
  }
  Outline(cr, gx, top, gw, gh, 0.4);
  height = top - y + gh;
}

#include "host/study/study_legend.h"

#include <cmath>
#include <string>
#include <vector>

#include "host/study/study_drawing.h"
#include "host/study/study_look.h"
#include "host/study/study_panels.h"

namespace {

constexpr double kSwatchW = 12, kSwatchH = 7, kLine = 10;

// Items left to right, onto the next line when one would pass the edge.
struct Flow {
  double x0, right, x, y;
  void Place(double width) {
    if (x > x0 && x + width > right) {
      x = x0;
      y += kLine;
    }
  }
};

}  // namespace

double Legend(cairo_t* cr, double x, double y, double width, bool markers) {
  Flow flow{x, x + width, x, y};
  for (const std::size_t f : kShownOrder) {
    const bool chips = !markers && Look(f).timed;
    const std::string name = chips ? std::string(Look(f).name) + ", coloured by its time" : Look(f).name;
    flow.Place(kSwatchW + 3 + TextWidth(cr, name, kText));
    if (chips) {
      // As the grid shows it: chips of the time scale, under the fate's mark.
      for (int k = 0; k < 4; ++k) FillFate(cr, f, flow.x + 3 * k, flow.y, 3, kSwatchH, ScaleColour(std::pow(10, k)));
    } else {
      FillFate(cr, f, flow.x, flow.y, kSwatchW, kSwatchH);
    }
    Outline(cr, flow.x, flow.y, kSwatchW, kSwatchH, 0.4);
    flow.x += kSwatchW + 3 + Text(cr, name, flow.x + kSwatchW + 3, flow.y - 1.5, kText) + 9;
  }
  if (markers) {
    const std::string name = "died, settled: median and IQR of the time to end";
    flow.Place(34 + std::min(TextWidth(cr, name, kText), width - 34));
    const double my = flow.y + kSwatchH / 2;
    Line(cr, flow.x, my, flow.x + 30, my, 0.8);
    TimeMark(cr, static_cast<std::size_t>(Fate::Died), flow.x + 8, my, 10);
    TimeMark(cr, static_cast<std::size_t>(Fate::Settled), flow.x + 22, my, 10);
    // Wrapped where a narrow figure has no room for it on one line.
    const double h = WrappedText(cr, name, flow.x + 34, flow.y - 1.5, kText, flow.right - flow.x - 34);
    flow.y += std::max(0.0, h - kLine);
  }
  // The scale: a fixed gradient with its decades, under its name.
  const double top = flow.y + kLine + 2;
  const double named = WrappedText(cr, "time to end, sweeps of the board (polls / cells)", x, top, kText, width);
  const double by = top + named + 1, bw = std::min(220.0, width - 8), bh = 6;
  for (int i = 0; i < 300; ++i) {
    const double t = (i + 0.5) / 300.0;
    const double sweeps =
        std::pow(10, std::log10(kScaleLowest) + t * (std::log10(kScaleHighest) - std::log10(kScaleLowest)));
    const Rgb c = ScaleColour(sweeps);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_rectangle(cr, x + 4 + i * bw / 300.0, by, bw / 300.0 + 0.3, bh);
    cairo_fill(cr);
  }
  Outline(cr, x + 4, by, bw, bh, 0.4);
  for (int e = -1; e <= 4; ++e) {
    const double tx = LogX(std::pow(10, e), x + 4, bw);
    Line(cr, tx, by + bh, tx, by + bh + 2, 0.4);
    Text(cr, Power(e), tx, by + bh + 2, kSmallText, Align::Centre);
  }
  return by + bh + 10 - y;
}

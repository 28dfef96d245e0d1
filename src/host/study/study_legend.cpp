#include "host/study/study_legend.h"

#include <cmath>
#include <string>

#include "host/study/study_drawing.h"
#include "host/study/study_look.h"

double Legend(cairo_t* cr, double x, double y, bool markers) {
  double cx = x;
  for (const std::size_t f : kShownOrder) {
    if (!markers && Look(f).timed) {
      // As the grid shows it: chips of the time scale.
      for (int k = 0; k < 4; ++k) FillFate(cr, f, cx + 4 * k, y, 4, 10, ScaleColour(std::pow(10, k)));
    } else {
      FillFate(cr, f, cx, y, 16, 10);
    }
    Outline(cr, cx, y, 16, 10);
    const std::string name = Look(f).name;
    cx += 20 + Text(cr, !markers && Look(f).timed ? name + ", coloured by its time" : name, cx + 20, y - 1, 9) + 16;
  }
  if (markers) {
    Line(cr, cx, y + 5, cx + 22, y + 5, 1.5);
    cairo_rectangle(cr, cx + 7.5, y + 1.5, 7, 7);
    const Rgb c = ScaleColour(10);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    Text(cr, "median and interquartile range of the runs that settled", cx + 28, y - 1, 9);
  }
  // The scale: a fixed gradient with its decades.
  const double by = y + 22, bw = 300, bh = 10;
  Text(cr, "time to settle, sweeps of the board (polls / cells):", x, by - 1, 9);
  const double bx = x + 250;
  for (int i = 0; i < 300; ++i) {
    const double t = (i + 0.5) / 300.0;
    const double sweeps =
        std::pow(10, std::log10(kScaleLowest) + t * (std::log10(kScaleHighest) - std::log10(kScaleLowest)));
    const Rgb c = ScaleColour(sweeps);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_rectangle(cr, bx + i * bw / 300.0, by, bw / 300.0 + 0.3, bh);
    cairo_fill(cr);
  }
  Outline(cr, bx, by, bw, bh);
  for (int e = -1; e <= 4; ++e) {
    const double tx = LogX(std::pow(10, e), bx, bw);
    Line(cr, tx, by + bh, tx, by + bh + 3, 0.5);
    Text(cr, Power(e), tx, by + bh + 3, 8, Align::Centre);
  }
  return 52;
}

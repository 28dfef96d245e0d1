#pragma once
#include <cairo.h>

#include <cstddef>
#include <optional>
#include <string>

#include "host/study/figure_layout.h"
#include "host/study/study_look.h"

// What the figures are drawn with: text in the figures' font, rules,
// the fates' fills and the numbers of the axes.

enum class Align { Left, Centre, Right };

// Points at the printed size: the text, nothing smaller than kSmallText,
// and the hatches' spacing.
inline constexpr double kText = 7, kSmallText = 6, kTitleText = 8, kHatchStep = 2.4;

// `text` at (x, y), y its top; its width.
double Text(cairo_t* cr, const std::string& text, double x, double y, double size, Align align = Align::Left,
            bool bold = false, double grey = 0.0);

// `text` wrapped at `width`, its top at y; its height.
double WrappedText(cairo_t* cr, const std::string& text, double x, double y, double size, double width,
                   double grey = 0.0, bool bold = false);

// `text` placed as `align` at x asks, then moved as little as keeps it
// within [left, right] (at `left` when it is wider); its width.
double TextWithin(cairo_t* cr, const std::string& text, double x, double y, double size, Align align, double left,
                  double right);

// The width that Text would draw `text` in.
double TextWidth(cairo_t* cr, const std::string& text, double size, bool bold = false);

// Text whose middle is at y.
double TextMid(cairo_t* cr, const std::string& text, double x, double y, double size, Align align = Align::Left);

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, double grey = 0.0);

// A rectangle as a fate shows: the figures' cells, bars and swatches all
// come from here, so the legend is what is drawn. `colour` replaces the
// grey of a timed fate.
void FillFate(cairo_t* cr, std::size_t fate, double x, double y, double w, double h,
              std::optional<Rgb> colour = std::nullopt);

void Outline(cairo_t* cr, double x, double y, double w, double h, double width = 0.5);

// 10 to the `exponent` as the axes label it: "1", "10", "10³", "10⁻¹".
std::string Power(int exponent);

// A time in sweeps to three figures or so: "0.25", "19.5", "340".
std::string Decimal(double v);

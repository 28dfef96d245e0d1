/*
 * Gives the figures their shared drawing steps on a cairo context: text, rules, fate fills and
 * axis numbers. The text functions go through LaidOut, so what is measured and what is drawn use
 * the same font settings; TextWithin and TextMid only work out a position and hand over to Text.
 * Colour and line width set by the text and line helpers stay set on the context afterwards, while
 * FillFate restores them.
 */
#include "host/study/study_drawing.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The font: DejaVu Sans (fonts-dejavu-core), through fontconfig.
constexpr const char* kFont = "DejaVu Sans";

// `text` laid out in the font at `size` points; the caller unrefs it. The
// layout keeps a copy of the font's description.
PangoLayout* LaidOut(cairo_t* cr, const std::string& text, double size, bool bold) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string(kFont);
  // An absolute size is in the context's own units, so the font resolution does not scale it;
  // Pango counts in units of 1 / PANGO_SCALE.
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace

double Text(cairo_t* cr, const std::string& text, double x, double y, double size, Align align, bool bold,
            double grey) {
  PangoLayout* layout = LaidOut(cr, text, size, bold);
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  const double width = static_cast<double>(w) / PANGO_SCALE;
  // For a text 20 wide at x = 100, Left starts at 100, Centre at 90 and Right at 80.
  const double left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_move_to(cr, left, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  return width;
}

double TextWithin(cairo_t* cr, const std::string& text, double x, double y, double size, Align align, double left,
                  double right) {
  const double width = TextWidth(cr, text, size);
  double start = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
  // The right edge is applied first and the left last, so the left wins when the text is too wide.
  // Within [0, 100], a text 30 wide centred at 95 would start at 80 and is moved to 70.
  start = std::max(left, std::min(start, right - width));
  return Text(cr, text, start, y, size);
}

double TextMid(cairo_t* cr, const std::string& text, double x, double y, double size, Align align) {
  // Takes the middle as 0.62 of the size below the layout's top: at size 10 the text starts 6.2
  // above y.
  return Text(cr, text, x, y - size * 0.62, size, align);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, double grey) {
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

void FillFate(cairo_t* cr, std::size_t fate, double x, double y, double w, double h, std::optional<Rgb> colour) {
  const FateLook& look = Look(fate);
  // Confines the clip, colour and line width to this call; without the restore, later drawing
  // would stay clipped to this rectangle.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  if (colour)
    cairo_set_source_rgb(cr, colour->r, colour->g, colour->b);
  else
    cairo_set_source_rgb(cr, look.grey, look.grey, look.grey);
  // Keeps the rectangle as the path, for the hatch to clip to.
  cairo_fill_preserve(cr);
  if (look.hatch != Hatch::None) {
    cairo_clip(cr);
    const double ink = look.hatch == Hatch::Light ? 1.0 : 0.3;
    cairo_set_source_rgb(cr, ink, ink, ink);
    cairo_set_line_width(cr, look.hatch == Hatch::Light ? 0.5 : 0.4);
    // Lines at fixed places on the page, not in each rectangle: narrow
    // cells side by side make one hatch, which reads at any cell width.
    const double first = std::floor((x - h) / kHatchStep) * kHatchStep;
    // Each line runs at 45 degrees, 2h across and 2h down or up, and the clip trims it. Starts are
    // multiples of kHatchStep: with h = 7, x = 10 starts at 2.4 and x = 13 at 4.8, on the same
    // grid. The hatch joins up only between rectangles of equal y and h.
    for (double d = first; d < x + w + h; d += kHatchStep) {
      const double rise = look.hatch == Hatch::Light ? -1 : 1;
      cairo_move_to(cr, d, y + h / 2 + rise * h);
      cairo_line_to(cr, d + 2 * h, y + h / 2 - rise * h);
    }
    cairo_stroke(cr);
  } else {
    // Cairo's save and restore leave the path alone, so the kept rectangle must be dropped here or
    // it would join the next shape drawn.
    cairo_new_path(cr);
  }
  cairo_restore(cr);
}

double WrappedText(cairo_t* cr, const std::string& text, double x, double y, double size, double width, double grey,
                   bool bold) {
  PangoLayout* layout = LaidOut(cr, text, size, bold);
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  // Breaks between words only, so a single word wider than the width sticks out.
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  return static_cast<double>(h) / PANGO_SCALE;
}

double TextWidth(cairo_t* cr, const std::string& text, double size, bool bold) {
  PangoLayout* layout = LaidOut(cr, text, size, bold);
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  g_object_unref(layout);
  return static_cast<double>(w) / PANGO_SCALE;
}

void Outline(cairo_t* cr, double x, double y, double w, double h, double width) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, width);
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
}

std::string Power(int exponent) {
  // Strings rather than characters, as each superscript takes several bytes in UTF-8. An exponent
  // of -12 becomes "10", the raised minus, then the digits 1 and 2 looked up in turn.
  static const char* const kSuper[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  if (exponent == 0) return "1";
  if (exponent == 1) return "10";
  std::string s = "10";
  if (exponent < 0) s += "⁻";
  for (const char c : std::to_string(std::abs(exponent))) s += kSuper[c - '0'];
  return s;
}

std::string Decimal(double v) {
  char text[32];
  // The format is chosen before rounding, so 9.996 is written "10.00".
  std::snprintf(text, sizeof text, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v);
  return text;
}

double LogX(double sweeps, double x0, double width) {
  const double lo = std::log10(kScaleLowest), hi = std::log10(kScaleHighest);
  // The floor of 1e-300 keeps the logarithm finite for zero or negative times, which then land at
  // x0; times past the scale's top land at x0 + width.
  const double v = std::clamp(std::log10(std::max(sweeps, 1e-300)), lo, hi);
  return x0 + (v - lo) / (hi - lo) * width;
}

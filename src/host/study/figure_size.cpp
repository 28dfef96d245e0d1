/*
 * Turns a size given as text into points, and points into pixels. An accepted size is stored in
 * points; a refused text leaves `size` as it was.
 */
#include "host/study/figure_size.h"

#include <cmath>

#include "services/options/option_values.h"
#include "services/text/printable.h"

FigureSize PageSize() { return {kPageMm * kPointsPerMm, 0}; }

std::string ParseFigureSize(const std::string& text, FigureSize& size) {
  if (text == "column" || text == "page") {
    size = {(text == "column" ? kColumnMm : kPageMm) * kPointsPerMm, 0};
    return "";
  }
  const std::string why = "--plot-size: not column, page or WxH in millimetres, from 50x30 to 500x500: " + Quoted(text);
  std::size_t at = text.find('x'), length = 1;
  if (at == std::string::npos) {
    at = text.find("×");
    // The sign takes more than one byte in UTF-8, so the second side starts after its whole
    // length.
    length = std::string("×").size();
  }
  if (at == std::string::npos) return why;
  const std::optional<double> w = ParsePositiveDecimal(text.substr(0, at), 1e6);
  const std::optional<double> h = ParsePositiveDecimal(text.substr(at + length), 1e6);
  if (!w || !h || *w < kLeastWidthMm || *w > kMostSideMm || *h < kLeastHeightMm || *h > kMostSideMm) return why;
  size = {*w * kPointsPerMm, *h * kPointsPerMm};
  return "";
}

// A width of 89 mm is 252.28 points, which gives 1051.18 and so 1051 pixels.
int PixelsAt300Dpi(double points) { return static_cast<int>(std::lround(points / 72.0 * 300.0)); }

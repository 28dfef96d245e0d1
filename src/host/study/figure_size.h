#pragma once
#include <string>

// The printed size of a figure, in points (1/72 inch). Its height follows
// what is drawn unless given.
struct FigureSize {
  double width = 0;
  double height = 0;  // 0: as tall as the figure needs
};

// The journals' usual widths: one column and a whole page.
inline constexpr double kColumnMm = 89, kPageMm = 183;
inline constexpr double kPointsPerMm = 72.0 / 25.4;

// The limits of a size given as WxH, in millimetres.
inline constexpr double kLeastWidthMm = 50, kLeastHeightMm = 30, kMostSideMm = 500;

FigureSize PageSize();

// "column", "page", or "WxH" in millimetres ('x' or '×' between), each side
// a decimal number within the limits; "" when good, else why not.
std::string ParseFigureSize(const std::string& text, FigureSize& size);

// The pixels of a PNG drawn at 300 dpi of `points`, to the nearest whole.
int PixelsAt300Dpi(double points);

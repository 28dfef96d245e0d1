#pragma once
#include <cstdint>

#include "board/geometry.h"
#include "screen/graphics.h"

// Where board cell (x, y)'s disc is centred on the screen, in the
// single-precision steps that place every cell.
struct CellCentre {
  float x, y;
};
inline CellCentre CentreOfCell(const std::int16_t& x, const std::int16_t& y) {
  const auto x3 = static_cast<std::int16_t>(3 * x);
  const auto y2 = static_cast<std::int16_t>(2 * y);
  const auto n3 = static_cast<std::int16_t>(3 * boardRadius);
  const float px = (static_cast<float>(x3) * cellHalfSide) + (320.0f - (static_cast<float>(n3) * cellHalfSide));
  const float py = ((static_cast<float>(y2) * cellApothem) + (static_cast<float>(x) * cellApothem)) +
                   (20.0f - (static_cast<float>(boardRadius) * cellApothem));
  return {px, py};
}

// A filled disc of radius cellApothem - 1 in the colour, centred on the
// screen position of board cell (x, y). Colour 0 wipes the disc out. Inline:
// the update loop's pass needs no call of its own.
inline void DrawCell(const std::int16_t& x, const std::int16_t& y, const std::int16_t& colour) {
  const CellCentre centre = CentreOfCell(x, y);
  DrawCircle(centre.x, centre.y, cellApothem - 1.0f, colour);
  FloodFill(centre.x, centre.y, colour, colour);
}

#pragma once
#include <cstdint>

#include "app/program.h"
#include "screen/graphics.h"

// Where board cell (x, y)'s disc is centred on the screen, in the
// single-precision steps that place every cell, for a board of radius n and
// its geometry.
struct CellCentre {
  float x, y;
};
inline CellCentre CentreOfCell(std::int16_t n, float apothem, float halfSide, const std::int16_t& x,
                               const std::int16_t& y) {
  const auto x3 = static_cast<std::int16_t>(3 * x);
  const auto y2 = static_cast<std::int16_t>(2 * y);
  const auto n3 = static_cast<std::int16_t>(3 * n);
  const float px = (static_cast<float>(x3) * halfSide) + (320.0f - (static_cast<float>(n3) * halfSide));
  const float py = ((static_cast<float>(y2) * apothem) + (static_cast<float>(x) * apothem)) +
                   (20.0f - (static_cast<float>(n) * apothem));
  return {px, py};
}
inline CellCentre CentreOfCell(const Program& p, const std::int16_t& x, const std::int16_t& y) {
  return CentreOfCell(p.boardRadius, p.cellApothem, p.cellHalfSide, x, y);
}

// A filled disc of radius cellApothem - 1 in the colour, centred on the
// screen position of board cell (x, y). Colour 0 wipes the disc out. Inline:
// the update loop's pass needs no call of its own.
inline void DrawCell(Program& p, const std::int16_t& x, const std::int16_t& y, const std::int16_t& colour) {
  const CellCentre centre = CentreOfCell(p, x, y);
  DrawCircle(p.machine, centre.x, centre.y, p.cellApothem - 1.0f, colour);
  FloodFill(p.machine, centre.x, centre.y, colour, colour);
}

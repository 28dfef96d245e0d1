#pragma once
#include <cstdint>
#include <vector>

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

// What DrawCell leaves unchanged in every board cell: shown[e], for the cell
// of cellGrid's element e, is the colour its disc shows on the screen when
// drawing the disc in that colour would change no pixel (SteadyDiscColour),
// and kNoSteadyColour when the screen there is not such a disc or the
// element lies off the board. Read from the screen alone.
inline constexpr std::uint8_t kNoSteadyColour = 0xFF;
void ReadCellColours(Program& p, std::vector<std::uint8_t>& shown);

#include "board/frame.h"

#include "app/program.h"
#include "screen/graphics.h"
#include "screen/text.h"

namespace {
struct Corners {
  float xLeft, xMid, xRight, yTop, yUpper, yLower, yBottom;
};

// Six separate lines, each drawn in the foreground colour.
void DrawOutline(Program& p, const Corners& c) {
  DrawLine(p.machine, c.xMid, c.yTop, c.xLeft, c.yUpper, -1);
  DrawLine(p.machine, c.xLeft, c.yLower, c.xLeft, c.yUpper, -1);
  DrawLine(p.machine, c.xLeft, c.yLower, c.xMid, c.yBottom, -1);
  DrawLine(p.machine, c.xRight, c.yLower, c.xMid, c.yBottom, -1);
  DrawLine(p.machine, c.xRight, c.yLower, c.xRight, c.yUpper, -1);
  DrawLine(p.machine, c.xMid, c.yTop, c.xRight, c.yUpper, -1);
}
}  // namespace

void DrawBoard(Program& p) {
  ClearScreen(p.machine, ClearWhat::TextWindow);
  const float cellApothem = p.cellApothem, cellHalfSide = p.cellHalfSide;
  const float n = static_cast<float>(p.boardRadius);
  const float n3 = static_cast<float>(static_cast<std::int16_t>(3 * p.boardRadius));
  const float n4 = static_cast<float>(static_cast<std::int16_t>(4 * p.boardRadius));
  // The hexagon through the corner cells' centres, pushed out by a cell's
  // apothem and 2 px more: the inner outline.
  Corners c{};
  c.xLeft = ((320.0f - (n3 * cellHalfSide)) - cellApothem) - 2.0f;
  c.xMid = 320.0f;
  c.xRight = (((n3 * cellHalfSide) + 320.0f) + cellApothem) + 2.0f;
  c.yTop = (20.0f - (2.0f * cellHalfSide)) - 2.0f;
  c.yUpper = (((n * cellApothem) - cellHalfSide) - 2.0f) + 20.0f;
  c.yLower = (((n3 * cellApothem) + 20.0f) + cellHalfSide) + 2.0f;
  c.yBottom = (((n4 * cellApothem) + 20.0f) + (2.0f * cellHalfSide)) + 2.0f;
  DrawOutline(p, c);
  c.xLeft = c.xLeft - 7.0f;
  c.xRight = c.xRight + 7.0f;
  c.yTop = c.yTop - 9.0f;
  c.yUpper = c.yUpper - 4.0f;
  c.yLower = c.yLower + 4.0f;
  c.yBottom = c.yBottom + 9.0f;
  DrawOutline(p, c);
  // One pixel below the outer top corner lies inside the band.
  FloodFill(p.machine, c.xMid, c.yTop + 1.0f, 7, -1);
}

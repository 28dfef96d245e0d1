/*
 * Sizes the cells inversely to the radius: radius 10 gives apothem 9.
 */
#include "board/geometry.h"

#include <cmath>

#include "app/program.h"

void SetUpGeometry(Program& p) {
  p.cellApothem = 90.0f / static_cast<float>(p.boardRadius);
  p.cellHalfSide = (std::pow(3.0f, 0.5f) * p.cellApothem) / 3.0f;
}

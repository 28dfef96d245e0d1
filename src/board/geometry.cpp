#include "board/geometry.h"

#include <cmath>

std::int16_t boardRadius = 0;
float cellApothem = 0.0f;
float cellHalfSide = 0.0f;

void SetUpGeometry() {
  cellApothem = 90.0f / static_cast<float>(boardRadius);
  cellHalfSide = (std::pow(3.0f, 0.5f) * cellApothem) / 3.0f;
}

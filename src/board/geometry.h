#pragma once
#include <cstdint>

// The board's radius N in cells: 18, or 30 after the key "0".
extern std::int16_t boardRadius;
// Half the distance between neighbouring cell centres: 90 / N.
extern float cellApothem;
// Half a side of a cell's hexagon: cellApothem / sqrt(3).
extern float cellHalfSide;

// cellApothem and then cellHalfSide from boardRadius, in single precision.
void SetUpGeometry();

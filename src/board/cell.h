#pragma once
#include <cstdint>

// A filled disc of radius cellApothem - 1 in the colour, centred on the
// screen position of board cell (x, y). Colour 0 wipes the disc out.
void DrawCell(const std::int16_t& x, const std::int16_t& y, const std::int16_t& colour);

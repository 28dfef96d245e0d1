#pragma once
#include <cstdint>
#include <vector>

#include "screen/failure.h"

struct Program;

// Live (1) or dead (0) for axial coordinates x and y, each from -1 to
// 2N + 1: the board and a ring of cells that always stay dead around it.
struct CellGrid {
  std::int16_t low = 0, high = -1;  // the bounds of both indices
  std::vector<std::int16_t> cells;

  // Fails with code 9 outside the bounds, and always before the grid is
  // created (high below low).
  std::int16_t& operator()(std::int16_t x, std::int16_t y) { return cells[index(x, y)]; }
  const std::int16_t& operator()(std::int16_t x, std::int16_t y) const { return cells[index(x, y)]; }
  std::size_t index(std::int16_t x, std::int16_t y) const {
    const auto side = static_cast<unsigned>(high - low + 1);  // 0 before creation
    const auto i = static_cast<unsigned>(x - low), j = static_cast<unsigned>(y - low);
    if (i >= side || j >= side) throw Failure{kSubscriptOutOfRange};
    return i * side + j;
  }

  // Element (x, y) with its six neighbours, checked at once: (x, y -+ 1) lie
  // next to it, (x -+ 1, y) a stride before and after it. Fails with code 9
  // when operator() would for any of the seven, and always before creation.
  std::int16_t* around(std::int16_t x, std::int16_t y) {
    if (x - 1 < low || x + 1 > high || y - 1 < low || y + 1 > high) throw Failure{kSubscriptOutOfRange};
    return &cells[static_cast<std::size_t>((x - low) * stride() + (y - low))];
  }
  int stride() const { return high - low + 1; }
};

// Makes the program's cellGrid with both indices from low to high, every element 0.
void CreateCellGrid(Program& p, std::int16_t low, std::int16_t high);

// Draws the board's centre cell in colour 1 and makes it live.
void SeedCentre(Program& p);

/*
 * Sizes the cell array from its bounds and starts it with one live cell; SeedCentre fails unless
 * CreateCellGrid ran first.
 */
#include "automaton/grid.h"

#include "app/program.h"
#include "board/cell.h"

void CreateCellGrid(Program& p, std::int16_t low, std::int16_t high) {
  const auto side = static_cast<std::size_t>(high - low + 1);
  p.cellGrid.low = low;
  p.cellGrid.high = high;
  // Bounds -1 to 21 give side 23 and 529 elements, all zero whatever the grid held before.
  p.cellGrid.cells.assign(side * side, 0);
}

void SeedCentre(Program& p) {
  DrawCell(p, p.boardRadius, p.boardRadius, 1);
  p.cellGrid(p.boardRadius, p.boardRadius) = 1;
}

#include "automaton/grid.h"

#include "board/cell.h"
#include "board/geometry.h"

CellGrid cellGrid;

void CreateCellGrid(std::int16_t low, std::int16_t high) {
  const auto side = static_cast<std::size_t>(high - low + 1);
  cellGrid.low = low;
  cellGrid.high = high;
  cellGrid.cells.assign(side * side, 0);
}

void SeedCentre() {
  DrawCell(boardRadius, boardRadius, 1);
  cellGrid(boardRadius, boardRadius) = 1;
}

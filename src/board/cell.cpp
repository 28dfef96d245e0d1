/*
 * Samples each board cell's disc from the screen into a table indexed like cellGrid.
 */
#include "board/cell.h"

#include <algorithm>

void ReadCellColours(Program& p, std::vector<std::uint8_t>& shown) {
  const std::int16_t n = p.boardRadius;
  shown.assign(p.cellGrid.cells.size(), kNoSteadyColour);
  // The y bounds solve n <= x + y <= 3n: for n = 2, x = 0 visits y = 2 to 4.
  for (std::int16_t x = 0; x <= 2 * n; ++x)
    for (std::int16_t y = static_cast<std::int16_t>(std::max(0, n - x)); y <= std::min(2 * n, 3 * n - x); ++y) {
      const CellCentre centre = CentreOfCell(p, x, y);
      const std::int16_t colour =
          SteadyDiscColour(p.machine, RoundToPixel(centre.x), RoundToPixel(centre.y), p.cellApothem - 1.0f);
      if (colour >= 0) shown[p.cellGrid.index(x, y)] = static_cast<std::uint8_t>(colour);
    }
}

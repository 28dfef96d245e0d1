/*
 * Judges from the grid and the pixels on screen whether the board can still change, and counts a
 * trace row with the same test. WatchBoard first lists the board's cells as parallel grid and
 * pixel indices; BoardSettled and CountTraceRow then walk those lists, so it must run again when
 * the radius changes. A watch that was never filled has no cells and would read as settled.
 */
#include "host/observe/board_watch.h"

#include "automaton/grid.h"
#include "board/geometry.h"
#include "screen/graphics.h"

namespace {

// The legend's discs are centred on (20 i + 140, 385).
constexpr int kLegendY = 385;

// DrawCell's centre of cell (x, y), in the same single-precision steps, as
// the pixel that the drawing services round it to.
std::int32_t CentrePixel(std::int16_t x, std::int16_t y) {
  const auto x3 = static_cast<std::int16_t>(3 * x);
  const auto y2 = static_cast<std::int16_t>(2 * y);
  const auto n3 = static_cast<std::int16_t>(3 * boardRadius);
  const float px = (static_cast<float>(x3) * cellHalfSide) + (320.0f - (static_cast<float>(n3) * cellHalfSide));
  const float py = ((static_cast<float>(y2) * cellApothem) + (static_cast<float>(x) * cellApothem)) +
                   (20.0f - (static_cast<float>(boardRadius) * cellApothem));
  return RoundToPixel(py) * kScreenWidth + RoundToPixel(px);
}

// The cells are summed as they stand and no bounds are checked: for a cell on the rim, some
// offsets reach grid entries outside the board.
int NeighbourCount(const std::int16_t* cells, std::int32_t at, const std::int32_t (&offset)[6]) {
  return cells[at + offset[0]] + cells[at + offset[1]] + cells[at + offset[2]] + cells[at + offset[3]] +
         cells[at + offset[4]] + cells[at + offset[5]];
}

// Whether a pick of the cell could change the grid or its disc.
bool CanChange(bool live, int count, int shown, RuleWindow w) {
  // A live cell rests only when its count is in the window and its disc already shows that count;
  // an empty one only when its count is outside and its disc is 0. With window 2 to 3, a live cell
  // with 3 neighbours that shows 2 can still change.
  const bool inside = w.low <= count && count <= w.high;
  return live ? (!inside || count != shown) : (inside || shown != 0);
}

}  // namespace

bool ShownRuleWindow(const MachineState& state, RuleWindow& window) {
  const std::uint8_t* row = state.shownPlane() + kLegendY * kScreenWidth;
  int low = 0, high = 0;
  for (int i = 1; i <= 6; ++i) {
    const std::uint8_t c = row[20 * i + 140];
    if (c == i) {
      // The lit discs must form one unbroken run: 2 and 3 give the window 2 to 3, but 2 and 4 fail
      // at 4, where high is still 2.
      if (low == 0) low = i;
      else if (high != i - 1) return false;
      high = i;
    } else if (c != 0) {
      return false;
    }
  }
  if (low == 0) return false;
  window = RuleWindow{low, high};
  return true;
}

void WatchBoard(BoardWatch& watch) {
  const std::int16_t n = boardRadius;
  watch.radius = n;
  watch.gridIndex.clear();
  watch.pixelIndex.clear();
  const std::int16_t* base = cellGrid.cells.data();
  for (std::int16_t x = 0; x <= 2 * n; ++x)
    for (std::int16_t y = 0; y <= 2 * n; ++y) {
      // Cuts the square of coordinates to a hexagon: radius 1 keeps 7 of 9 cells, dropping (0, 0)
      // and (2, 2).
      if (x + y < n || x + y > 3 * n) continue;
      watch.gridIndex.push_back(static_cast<std::int32_t>(&cellGrid(x, y) - base));
      watch.pixelIndex.push_back(CentrePixel(x, y));
    }
  // With zeros here, the first row counts as changed the cells that are live or show a colour.
  watch.previous.assign(watch.gridIndex.size(), 0);
  // The grid is one array, so a neighbour lies at the same offset from every
  // cell; the centre cell tells which.
  const std::int16_t xs[6] = {0, 1, 1, 0, -1, -1}, ys[6] = {-1, -1, 0, 1, 1, 0};
  const std::int32_t centre = static_cast<std::int32_t>(&cellGrid(n, n) - base);
  for (int k = 0; k < 6; ++k)
    watch.neighbour[k] = static_cast<std::int32_t>(
        &cellGrid(static_cast<std::int16_t>(n + xs[k]), static_cast<std::int16_t>(n + ys[k])) - base) - centre;
}

bool BoardSettled(const BoardWatch& watch, const MachineState& state, RuleWindow window) {
  const std::int16_t* cells = cellGrid.cells.data();
  const std::uint8_t* plane = state.shownPlane();
  const std::size_t count = watch.gridIndex.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t at = watch.gridIndex[i];
    if (CanChange(cells[at] != 0, NeighbourCount(cells, at, watch.neighbour), plane[watch.pixelIndex[i]], window))
      return false;
  }
  return true;
}

TraceRow CountTraceRow(BoardWatch& watch, const MachineState& state, std::uint64_t polls, RuleWindow window) {
  TraceRow row;
  row.polls = polls;
  row.window = window;
  row.settled = true;
  const std::int16_t* cells = cellGrid.cells.data();
  const std::uint8_t* plane = state.shownPlane();
  const std::size_t count = watch.gridIndex.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t at = watch.gridIndex[i];
    const bool live = cells[at] != 0;
    const std::uint8_t shown = plane[watch.pixelIndex[i]];
    if (live) {
      ++row.live;
      if (shown >= 1 && shown <= 6) ++row.colour[shown - 1];
    }
    // Once one cell can change the test is skipped, but the loop goes on for the other counts.
    if (row.settled && CanChange(live, NeighbourCount(cells, at, watch.neighbour), shown, window)) row.settled = false;
    const auto now = static_cast<std::uint8_t>((live ? kLiveBit : 0) | (shown & 0x7F));
    row.changed += now != watch.previous[i];
    watch.previous[i] = now;
  }
  return row;
}

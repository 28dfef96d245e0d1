#include "services/observe/board_watch.h"

#include "board/cell.h"
#include "screen/graphics.h"

namespace {

// DrawCell's centre of cell (x, y), in the same single-precision steps, as
// the pixel that the drawing services round it to.
std::int32_t CentrePixel(const ProgramView& program, std::int16_t x, std::int16_t y) {
  const CellCentre centre = CentreOfCell(program.boardRadius(), program.cellApothem(), program.cellHalfSide(), x, y);
  return RoundToPixel(centre.y) * kScreenWidth + RoundToPixel(centre.x);
}

// The longest column, 2N + 1 cells for N = 30, rounded up.
constexpr int kLongestColumn = 64;

// Counts the cells of one column that a pick could still change. Plain and
// branch-free over 16-bit lanes so that the compiler vectorises it: live
// and dead cells mix too irregularly for branches to be predicted.
int CountColumn(const BoardWatch& watch, const BoardColumn& column, const std::int16_t* cells,
                const std::uint8_t* plane, RuleWindow window) {
  const int n = column.length;
  std::int16_t shown[kLongestColumn];
  const std::int32_t* pixels = watch.pixelIndex.data() + column.firstCell;
  for (int k = 0; k < n; ++k) shown[k] = plane[pixels[k]];
  const std::int16_t* c = cells + column.gridStart;
  const std::int32_t o0 = watch.neighbour[0], o1 = watch.neighbour[1], o2 = watch.neighbour[2], o3 = watch.neighbour[3],
                     o4 = watch.neighbour[4], o5 = watch.neighbour[5];
  const auto low = static_cast<std::int16_t>(window.low);
  const auto span = static_cast<std::uint16_t>(window.high - window.low);
  // 16-bit sums: a column has at most 61 cells.
  std::int16_t changeable = 0;
  for (int k = 0; k < n; ++k) {
    const auto count = static_cast<std::int16_t>(c[k + o0] + c[k + o1] + c[k + o2] + c[k + o3] + c[k + o4] + c[k + o5]);
    const std::int16_t isLive = c[k];
    const std::int16_t sh = shown[k];
    const std::int16_t inside = static_cast<std::uint16_t>(count - low) <= span;
    const auto liveChanges = static_cast<std::int16_t>((inside ^ 1) | (count != sh));
    const auto deadChanges = static_cast<std::int16_t>(inside | (sh != 0));
    changeable = static_cast<std::int16_t>(changeable + ((isLive & liveChanges) | ((isLive ^ 1) & deadChanges)));
  }
  return changeable;
}

// What one column adds to a trace row: its live cells, those showing each
// colour, and the cells that differ from the previous row, whose snapshot
// it brings up to date. Branch-free over 16-bit lanes but for the pixels'
// gather, so that the compiler vectorises it: on a board that never
// settles a row finds a hundred or more cells changed, too scattered for a
// branch on each.
void NoteColumn(BoardWatch& watch, const BoardColumn& column, const std::int16_t* cells, const std::uint8_t* plane,
                TraceRow& row) {
  const int n = column.length;
  std::int16_t now[kLongestColumn];
  const std::int32_t* pixels = watch.pixelIndex.data() + column.firstCell;
  const std::int16_t* c = cells + column.gridStart;
  std::int16_t* previous = watch.previous.data() + column.firstCell;
  for (int k = 0; k < n; ++k) now[k] = static_cast<std::int16_t>((c[k] << 7) | (plane[pixels[k]] & 0x7F));
  std::int16_t differ = 0, live = 0, colour[6] = {};
  for (int k = 0; k < n; ++k) {
    differ = static_cast<std::int16_t>(differ + (now[k] != previous[k]));
    previous[k] = now[k];
    live = static_cast<std::int16_t>(live + c[k]);
    for (int v = 0; v < 6; ++v) colour[v] = static_cast<std::int16_t>(colour[v] + (now[k] == (kLiveBit | (v + 1))));
  }
  row.changed += differ;
  row.live += live;
  for (int v = 0; v < 6; ++v) row.colour[v] += colour[v];
}

// Brings one cell's snapshot and the row's counts up to date; a cell read
// twice counts once, as it differs from its snapshot at most once.
void NoteCell(BoardWatch& watch, std::size_t cell, const std::int16_t* cells, const std::uint8_t* plane,
              TraceRow& row) {
  const auto now =
      static_cast<std::int16_t>((cells[watch.element[cell]] << 7) | (plane[watch.pixelIndex[cell]] & 0x7F));
  const std::int16_t was = watch.previous[cell];
  if (now == was) return;
  watch.previous[cell] = now;
  ++row.changed;
  row.live += (now >> 7) - (was >> 7);
  for (int v = 0; v < 6; ++v) row.colour[v] += (now == (kLiveBit | (v + 1))) - (was == (kLiveBit | (v + 1)));
}

// Whether the cells that the log names since the last row are all that can
// differ from it.
bool Followable(const BoardWatch& watch, const DrawLog& log, const MachineState& state) {
  return watch.followed && watch.log == &log && log.runs == watch.runs && log.draws - watch.draws <= DrawLog::kSize &&
         state.display.changes - watch.screenChanges == log.changes - watch.logChanges &&
         state.keysTyped == watch.keysTyped && state.display.displayPage == watch.displayPage;
}

}  // namespace

void WatchBoard(BoardWatch& watch, const ProgramView& program) {
  const CellGrid& cellGrid = program.cellGrid();
  const std::int16_t n = program.boardRadius();
  watch.radius = n;
  watch.columns.clear();
  watch.pixelIndex.clear();
  watch.element.clear();
  watch.cellAt.assign(cellGrid.cells.size(), -1);
  watch.followed = false;
  const std::int16_t* base = cellGrid.cells.data();
  for (std::int16_t x = 0; x <= 2 * n; ++x) {
    BoardColumn column;
    column.firstCell = static_cast<std::int32_t>(watch.pixelIndex.size());
    for (std::int16_t y = 0; y <= 2 * n; ++y) {
      if (x + y < n || x + y > 3 * n) continue;
      if (column.length == 0) column.gridStart = static_cast<std::int32_t>(&cellGrid(x, y) - base);
      ++column.length;
      const auto element = static_cast<std::int32_t>(&cellGrid(x, y) - base);
      watch.cellAt[static_cast<std::size_t>(element)] = static_cast<std::int32_t>(watch.pixelIndex.size());
      watch.element.push_back(element);
      watch.pixelIndex.push_back(CentrePixel(program, x, y));
    }
    watch.columns.push_back(column);
  }
  watch.previous.assign(watch.pixelIndex.size(), 0);
  watch.firstChangeable = 0;
  // The grid is one array, so a neighbour lies at the same offset from every
  // cell; the centre cell tells which.
  const std::int16_t xs[6] = {0, 1, 1, 0, -1, -1}, ys[6] = {-1, -1, 0, 1, 1, 0};
  const std::int32_t centre = static_cast<std::int32_t>(&cellGrid(n, n) - base);
  for (int k = 0; k < 6; ++k)
    watch.neighbour[k] =
        static_cast<std::int32_t>(
            &cellGrid(static_cast<std::int16_t>(n + xs[k]), static_cast<std::int16_t>(n + ys[k])) - base) -
        centre;
}

bool BoardSettled(BoardWatch& watch, const ProgramView& program, const MachineState& state, RuleWindow window) {
  const std::int16_t* cells = program.cellGrid().cells.data();
  const std::uint8_t* plane = state.shownPlane();
  // Column by column from where the last check found a cell that could
  // change: such a cell stays changeable until it is picked, so an unsettled
  // board is usually told at the first column.
  const std::size_t columns = watch.columns.size();
  for (std::size_t i = 0; i < columns; ++i) {
    const std::size_t at = (watch.firstChangeable + i) % columns;
    if (CountColumn(watch, watch.columns[at], cells, plane, window) != 0) {
      watch.firstChangeable = at;
      return false;
    }
  }
  return true;
}

TraceRow CountTraceRow(BoardWatch& watch, const ProgramView& program, const MachineState& state, std::uint64_t polls,
                       RuleWindow window) {
  TraceRow row;
  row.polls = polls;
  row.window = window;
  const std::int16_t* cells = program.cellGrid().cells.data();
  const std::uint8_t* plane = state.shownPlane();
  // An unsettled board is told at its first changeable cell; only a
  // settled one needs every cell's count.
  row.settled = BoardSettled(watch, program, state, window);
  const DrawLog& log = program.drawLog();
  if (Followable(watch, log, state)) {
    row.live = watch.live;
    for (int v = 0; v < 6; ++v) row.colour[v] = watch.colour[v];
    for (std::uint64_t k = watch.draws; k != log.draws; ++k) {
      const std::int32_t cell = watch.cellAt[static_cast<std::size_t>(log.cells[k & (DrawLog::kSize - 1)])];
      if (cell >= 0) NoteCell(watch, static_cast<std::size_t>(cell), cells, plane, row);
    }
    for (const std::int32_t element : log.unsteady) {
      const std::int32_t cell = watch.cellAt[static_cast<std::size_t>(element)];
      if (cell >= 0) NoteCell(watch, static_cast<std::size_t>(cell), cells, plane, row);
    }
  } else {
    for (const BoardColumn& column : watch.columns) NoteColumn(watch, column, cells, plane, row);
  }
  watch.followed = true;
  watch.live = row.live;
  for (int v = 0; v < 6; ++v) watch.colour[v] = row.colour[v];
  watch.log = &log;
  watch.runs = log.runs;
  watch.draws = log.draws;
  watch.logChanges = log.changes;
  watch.screenChanges = state.display.changes;
  watch.keysTyped = state.keysTyped;
  watch.displayPage = state.display.displayPage;
  return row;
}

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

// What the cells read again add to a row's counts.
struct RowDelta {
  int changed = 0, live = 0, colour[6] = {};
};

// A cell's snapshot (kLiveBit | shown colour, below 256) as the colour
// counts it adds to, packed ten bits a colour so that a pass over the cells
// keeps all six counts in one register: 1 << 10 * (k - 1) for a live cell
// showing colour k, 0 for any other.
constexpr int kPackedBits = 10;
constexpr std::size_t kPackedMost = (1u << kPackedBits) - 1;  // cells a packed count may take
struct PackedColours {
  std::uint64_t of[256] = {};
  constexpr PackedColours() {
    for (int k = 1; k <= 6; ++k) of[kLiveBit | k] = std::uint64_t{1} << (kPackedBits * (k - 1));
  }
};
constexpr PackedColours kPackedColours;

// Brings the snapshots of the cells of `elements` and the row's counts up
// to date; a cell read twice counts once, as it differs from its snapshot
// at most once. Without a branch: whether a drawn cell differs from the
// last row is a coin's toss on a board that never settles.
void NoteCells(BoardWatch& watch, const std::int32_t* elements, std::size_t count, const std::int16_t* cells,
               const std::uint8_t* plane, RowDelta& delta) {
  const BoardWatch::Place* places = watch.placeOf.data();
  std::int16_t* previous = watch.previous.data();
  for (std::size_t start = 0; start < count; start += kPackedMost) {
    const std::size_t end = count - start < kPackedMost ? count : start + kPackedMost;
    int changed = 0, live = 0;
    std::uint64_t gained = 0, lost = 0;
    for (std::size_t i = start; i < end; ++i) {
      const auto element = static_cast<std::size_t>(elements[i]);
      const BoardWatch::Place place = places[element];
      if (place.cell < 0) continue;
      const int now = (cells[element] << 7) | (plane[place.pixel] & 0x7F);
      const int was = previous[place.cell];
      previous[place.cell] = static_cast<std::int16_t>(now);
      changed += now != was;
      live += (now >> 7) - (was >> 7);
      gained += kPackedColours.of[now & 0xFF];
      lost += kPackedColours.of[was & 0xFF];
    }
    delta.changed += changed;
    delta.live += live;
    for (int v = 0; v < 6; ++v)
      delta.colour[v] += static_cast<int>((gained >> (kPackedBits * v)) & kPackedMost) -
                         static_cast<int>((lost >> (kPackedBits * v)) & kPackedMost);
  }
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
  watch.placeOf.assign(cellGrid.cells.size(), BoardWatch::Place{});
  watch.followed = false;
  const std::int16_t* base = cellGrid.cells.data();
  for (std::int16_t x = 0; x <= 2 * n; ++x) {
    BoardColumn column;
    column.firstCell = static_cast<std::int32_t>(watch.pixelIndex.size());
    for (std::int16_t y = 0; y <= 2 * n; ++y) {
      if (x + y < n || x + y > 3 * n) continue;
      if (column.length == 0) column.gridStart = static_cast<std::int32_t>(&cellGrid(x, y) - base);
      ++column.length;
      const std::int32_t pixel = CentrePixel(program, x, y);
      watch.placeOf[static_cast<std::size_t>(&cellGrid(x, y) - base)] = {
          static_cast<std::int32_t>(watch.pixelIndex.size()), pixel};
      watch.pixelIndex.push_back(pixel);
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
    RowDelta delta;
    // The draws since the last row, in the ring's one or two runs.
    const std::size_t from = watch.draws % DrawLog::kSize, to = log.draws % DrawLog::kSize;
    const std::int32_t* ring = log.cells.data();
    if (log.draws - watch.draws == DrawLog::kSize || from > to) {
      NoteCells(watch, ring + from, DrawLog::kSize - from, cells, plane, delta);
      NoteCells(watch, ring, to, cells, plane, delta);
    } else {
      NoteCells(watch, ring + from, to - from, cells, plane, delta);
    }
    NoteCells(watch, log.unsteady.data(), log.unsteady.size(), cells, plane, delta);
    row.changed = delta.changed;
    row.live = watch.live + delta.live;
    for (int v = 0; v < 6; ++v) row.colour[v] = watch.colour[v] + delta.colour[v];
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

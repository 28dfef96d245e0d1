#pragma once
#include <cstdint>
#include <vector>

#include "app/program.h"
#include "screen/machine.h"
#include "services/observe/fate.h"

// The rule window as a host sees it (ProgramView's ruleLow and ruleHigh).
struct RuleWindow {
  int low = 0, high = 0;
};

// One column of the board, the cells of one x, which lie side by side in
// cellGrid.
struct BoardColumn {
  std::int32_t firstCell = 0;  // its first cell in BoardWatch's per-cell arrays
  std::int32_t gridStart = 0;  // the element of cellGrid.cells of that cell
  std::int32_t length = 0;
};

// Where every board cell is, worked out once per run from the program's
// boardRadius, geometry and cellGrid, and what each showed at the last trace row. Cells
// go column by column, x and then y ascending.
struct BoardWatch {
  int radius = 0;
  std::vector<BoardColumn> columns;
  std::vector<std::int32_t> pixelIndex;  // each cell's centre pixel on a page
  std::vector<std::int16_t> previous;    // kLiveBit | shown colour, at the last row
  std::size_t firstChangeable = 0;       // where the last settled check stopped
  std::int32_t neighbour[6] = {};        // element offsets of the six neighbours
  // By element of cellGrid.cells, for the cells read again: its cell (-1
  // off the board) and that cell's centre pixel side by side, one load.
  struct Place {
    std::int32_t cell = -1, pixel = 0;
  };
  std::vector<Place> placeOf;
  // What the last row read, so that the next may read only the cells drawn
  // since (the program's DrawLog): its counts, and where the log, the
  // screen and the keys stood. `followed` false: the next row reads every cell.
  bool followed = false;
  int live = 0, colour[6] = {};
  const DrawLog* log = nullptr;
  std::uint64_t runs = 0, draws = 0, logChanges = 0, screenChanges = 0, keysTyped = 0;
  std::int16_t displayPage = 0;
};
// In BoardWatch::previous: the cell was live.
inline constexpr std::int16_t kLiveBit = 0x80;

// Fills `watch` for the board that the program has now (boardRadius 18 or
// 30): call after the cell grid is created, once per run. The previous row is
// an empty board, dead and dark.
void WatchBoard(BoardWatch& watch, const ProgramView& program);

// True when no pick can change the grid or the screen under `window`: every
// live cell's live-neighbour count lies inside the window and equals the
// colour its centre shows, every dead cell's count lies outside it and its
// centre shows colour 0. Reads the displayed page; allocates nothing.
// `watch` only remembers where to look first next time. A settled board stays
// settled until a key reaches the program (only the arrows move the window),
// so a host that knows no key came may keep the last answer; an unchanged grid
// alone does not show that the discs are unchanged.
bool BoardSettled(BoardWatch& watch, const ProgramView& program, const MachineState& state, RuleWindow window);

// One row of the trace. colour[k - 1] counts the live cells whose centre
// shows colour k on the displayed page; `changed` the cells whose state or
// shown colour differs from the previous row.
struct TraceRow {
  std::uint64_t polls = 0;
  RuleWindow window;
  int live = 0;
  int colour[6] = {};
  int changed = 0;
  bool settled = false;
  Fate fate = Fate::Open;  // as known after this row's check
};

// The row for the board as it is now, after `polls` polls; makes it the
// previous row of the next call. Reads every cell, or, when nothing but the
// update loop's logged draws has changed the screen since the last row and
// no key has come, only the cells drawn since and those whose state may
// change undrawn: the same row either way. Allocates nothing.
TraceRow CountTraceRow(BoardWatch& watch, const ProgramView& program, const MachineState& state, std::uint64_t polls,
                       RuleWindow window);

#include "automaton/update_loop.h"

#include "automaton/grid.h"
#include "automaton/pass.h"
#include "automaton/random.h"
#include "automaton/rule_window.h"
#include "board/cell.h"

#include <vector>

namespace {
// The steps of a pass on the board: two numbers drawn, the disc's circle
// and its fill, the poll.
constexpr std::int32_t kStepsOfAPass = 5;

// r * (2N + 1) in single precision, then its floor (PickOf).
std::int16_t Pick(Program& p, float span) {
  NextRandom(p);
  return PickOf(p.randomState, span);
}
}  // namespace

void RunAutomaton(Program& p) {
  // The window lives in the program, where its observers read it.
  std::int16_t& ruleHigh = p.ruleHigh;
  std::int16_t& ruleLow = p.ruleLow;
  ruleHigh = 2;
  ruleLow = 1;
  p.phase = ProgramPhase::Board;
  ShowRuleLegend(p, ruleHigh, ruleLow);
  const std::int16_t n = p.boardRadius;
  CellGrid& cellGrid = p.cellGrid;
  const float span = PickSpan(n);
  // The colour each disc shows, read from the screen and kept as the loop
  // draws: nearly every pick finds its cell's disc in the colour it is to
  // be drawn in, where drawing would change no pixel. Nothing else draws
  // on the discs.
  std::vector<std::uint8_t> shown;
  ReadCellColours(p, shown);
  std::int32_t& steps = p.machine.state.schedule.stepsUntilService;
  for (;;) {
    // A pass that cannot reach the machine's visit may leave out a draw
    // that changes nothing and only count its steps; one that may reach it
    // draws, so that a break or a hold acts between the very steps it would.
    const bool unvisited = steps > kStepsOfAPass;
    const std::int16_t x = Pick(p, span);
    const std::int16_t y = Pick(p, span);
    if (!OnBoard(n, x, y)) continue;
    // The reads have no effect besides a failure, so one check for all of
    // them fails as the first of them would.
    std::int16_t* cell = cellGrid.around(x, y);
    const std::int16_t colour = ApplyRule(cell, cellGrid.stride(), ruleLow, ruleHigh);
    std::uint8_t& disc = shown[static_cast<std::size_t>(cell - cellGrid.cells.data())];
    if (unvisited && disc == colour) {
      steps -= 2;  // the circle's and the fill's
    } else {
      disc = static_cast<std::uint8_t>(colour);
      DrawCell(p, x, y, colour);
    }
    HandleKeys(p, ruleHigh, ruleLow);
  }
}

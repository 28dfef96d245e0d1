#include "automaton/update_loop.h"

#include "automaton/grid.h"
#include "automaton/pass.h"
#include "automaton/random.h"
#include "automaton/rule_window.h"
#include "board/cell.h"

namespace {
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
  for (;;) {
    const std::int16_t x = Pick(p, span);
    const std::int16_t y = Pick(p, span);
    if (!OnBoard(n, x, y)) continue;
    // The reads have no effect besides a failure, so one check for all of
    // them fails as the first of them would.
    std::int16_t* cell = cellGrid.around(x, y);
    DrawCell(p, x, y, ApplyRule(cell, cellGrid.stride(), ruleLow, ruleHigh));
    HandleKeys(p, ruleHigh, ruleLow);
  }
}

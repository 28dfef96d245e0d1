#include "automaton/update_loop.h"

#include "automaton/grid.h"
#include "automaton/random.h"
#include "automaton/rule_window.h"
#include "board/cell.h"

namespace {
// r * (2N + 1) in single precision, then its floor. The product is never
// negative, so truncation is the floor.
std::int16_t Pick(Program& p, float span) { return static_cast<std::int16_t>(NextRandom(p) * span); }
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
  const auto span = static_cast<float>(static_cast<std::int16_t>(2 * n + 1));
  for (;;) {
    const std::int16_t x = Pick(p, span);
    const std::int16_t y = Pick(p, span);
    if (x + y < n || x + y > 3 * n) continue;
    // The reads have no effect besides a failure, so one check for all of
    // them fails as the first of them would.
    std::int16_t* cell = cellGrid.around(x, y);
    const int stride = cellGrid.stride();
    const auto liveCount = static_cast<std::int16_t>(cell[-1] + cell[stride - 1] + cell[stride] + cell[1] +
                                                     cell[1 - stride] + cell[-stride]);
    if (ruleLow <= liveCount && liveCount <= ruleHigh) {
      *cell = 1;
      DrawCell(p, x, y, liveCount);
    } else {
      *cell = 0;
      DrawCell(p, x, y, std::int16_t{0});
    }
    HandleKeys(p, ruleHigh, ruleLow);
  }
}

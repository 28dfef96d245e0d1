#include "automaton/update_loop.h"

#include <vector>

#include "automaton/grid.h"
#include "automaton/pass.h"
#include "automaton/random.h"
#include "automaton/rule_window.h"
#include "board/cell.h"

namespace {
// The steps of a pass on the board: two numbers drawn, the disc's circle
// and its fill, the poll.
constexpr std::int32_t kStepsOfAPass = 5;

// r * (2N + 1) in single precision, then its floor (PickOf).
std::int16_t Pick(Program& p, float span) {
  NextRandom(p);
  return PickOf(p.randomState, span);
}

// Draws the disc of element `at` and logs it (DrawLog) with the screen's
// changes it makes: a draw cut short leaves them uncounted, which only
// makes an observer read the whole board.
void LoggedDraw(Program& p, std::int16_t x, std::int16_t y, std::int16_t colour, std::ptrdiff_t at) {
  DrawLog& log = p.drawLog;
  log.cells[log.draws++ & (DrawLog::kSize - 1)] = static_cast<std::int32_t>(at);
  const std::uint64_t before = p.machine.state.display.changes;
  DrawCell(p, x, y, colour);
  log.changes += p.machine.state.display.changes - before;
}

// Starts the log of a loop over the board whose discs show `shown`.
void StartDrawLog(Program& p, const std::vector<std::uint8_t>& shown) {
  DrawLog& log = p.drawLog;
  ++log.runs;
  log.cells.resize(DrawLog::kSize);
  log.unsteady.clear();
  const std::int16_t n = p.boardRadius;
  for (std::int16_t x = 0; x <= 2 * n; ++x)
    for (std::int16_t y = 0; y <= 2 * n; ++y) {
      if (!OnBoard(n, x, y)) continue;
      const std::size_t at = p.cellGrid.index(x, y);
      if (shown[at] != kNoSteadyColour && (p.cellGrid.cells[at] != 0) != (shown[at] != 0))
        log.unsteady.push_back(static_cast<std::int32_t>(at));
    }
}

// A pass step by step, each step checking the break keys as the routines
// do, and the disc drawn whatever it shows: the pass as it reads, for the
// passes that may reach the machine's visit.
void ExactPass(Program& p, float span, std::uint8_t* shown) {
  const std::int16_t x = Pick(p, span);
  const std::int16_t y = Pick(p, span);
  if (!OnBoard(p.boardRadius, x, y)) return;
  // The reads have no effect besides a failure, so one check for all of
  // them fails as the first of them would.
  std::int16_t* cell = p.cellGrid.around(x, y);
  const std::int16_t colour = ApplyRule(cell, p.cellGrid.stride(), p.ruleLow, p.ruleHigh);
  const std::ptrdiff_t at = cell - p.cellGrid.cells.data();
  shown[at] = static_cast<std::uint8_t>(colour);
  LoggedDraw(p, x, y, colour, at);
  HandleKeys(p, p.ruleHigh, p.ruleLow);
}

// What every pass changes, held in registers and written back before any
// call that may read it: the machine, its observers and the routines read
// them in the program and the machine's state.
struct PassCounts {
  std::uint32_t random;
  std::uint64_t draws;
  std::int32_t steps;
  std::uint64_t polls;
};
PassCounts Load(const Program& p) {
  const MachineState& s = p.machine.state;
  return {p.randomState, p.randomDraws, s.schedule.stepsUntilService, s.schedule.polls};
}
void Store(Program& p, const PassCounts& c) {
  MachineState& s = p.machine.state;
  p.randomState = c.random;
  p.randomDraws = c.draws;
  s.schedule.stepsUntilService = c.steps;
  s.schedule.polls = c.polls;
}

// What the loop keeps for the whole run of the board.
struct Board {
  std::int16_t n;
  float span;
  // The colour each disc shows, by grid element (ReadCellColours).
  std::uint8_t* shown;
  std::int16_t* cells;
  std::ptrdiff_t stride, origin;  // origin: the element of cell (0, 0)
  int low, high;                  // the rule window, as the program last had it
};

enum class PassesEnd { NearVisit, Polled, KeyWaiting };

// Passes that cannot reach the machine's visit, from `c` on, until one's
// poll is due at the machine, one finds a key, or the visit is near: it
// says which, with `c` as that poll or that pass left it. Apart from the
// drawing services, which these passes never find due, it calls nothing,
// so that a page that suspends the program at a poll need not be able to
// suspend it here.
[[gnu::noinline]] PassesEnd FastPasses(Program& p, const Board& b, PassCounts& counts) {
  const MachineState& s = p.machine.state;
  // In locals, which the grid's stores cannot alias, and so in registers.
  const std::int16_t n = b.n;
  const float span = b.span;
  std::uint8_t* const shown = b.shown;
  std::int16_t* const cells = b.cells;
  const std::ptrdiff_t stride = b.stride, origin = b.origin;
  const int low = b.low, high = b.high;
  std::int16_t spare = 0;  // what an off-board pick changes
  PassCounts c = counts;
  for (;;) {
    if (c.steps <= kStepsOfAPass) break;
    // The pass cannot reach the machine's visit, so its break-key checks
    // come to counting its steps, and a draw that would change no pixel
    // may be left out.
    const std::uint32_t first = NextRandomState(c.random);
    c.random = NextRandomStateTwice(c.random);
    c.draws += 2;
    c.steps -= 2;
    const std::int16_t x = PickOf(first, span), y = PickOf(c.random, span);
    // A pick off the board ends the pass there. Which picks are off is a
    // coin's toss, so the pass goes on without a branch: a pick lies in
    // 0..2N, inside the grid, and an off-board one changes a spare element
    // instead of its own and makes no poll.
    const bool on = OnBoard(n, x, y);
    const std::ptrdiff_t at = origin + x * stride + y;
    const std::int16_t colour = RuleColour(LiveNeighbours(cells + at, stride), low, high);
    *(on ? cells + at : &spare) = colour != 0;
    if (on & (shown[at] != colour)) {
      shown[at] = static_cast<std::uint8_t>(colour);
      Store(p, c);
      LoggedDraw(p, x, y, colour, at);
      c.steps = s.schedule.stepsUntilService + 2;  // counted with the skipped draws' below
    }
    // The circle's, the fill's and the poll's steps, and the poll (PollKey).
    c.steps -= 3 * on;
    c.polls += on;
    if (on & (c.polls >= s.schedule.pollAttention)) {
      counts = c;
      return PassesEnd::Polled;
    }
    if (on & !s.input.keys.empty()) {
      counts = c;
      return PassesEnd::KeyWaiting;
    }
  }
  counts = c;
  return PassesEnd::NearVisit;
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
  // The colour each disc shows, read from the screen and kept as the loop
  // draws: nearly every pick finds its cell's disc in the colour it is to
  // be drawn in, where drawing would change no pixel. Nothing else draws
  // on the discs.
  std::vector<std::uint8_t> shownColours;
  ReadCellColours(p, shownColours);
  StartDrawLog(p, shownColours);
  // The grid stays where it is for the whole loop. A pick lies in 0..2N
  // (PickOf never reaches the span), so on a grid from -1 to 2N + 1, as the
  // main flow makes it, reading a pick's neighbours never fails; on any
  // other every pass checks its reads step by step.
  const CellGrid& grid = p.cellGrid;
  const bool picksInside = grid.low <= -1 && grid.high >= 2 * n + 1;
  Board b{n,
          PickSpan(n),
          shownColours.data(),
          p.cellGrid.cells.data(),
          grid.stride(),
          -grid.low * (grid.stride() + 1),
          ruleLow,
          ruleHigh};
  MachineState& s = p.machine.state;
  PassCounts c = Load(p);
  for (;;) {
    const PassesEnd end = picksInside ? FastPasses(p, b, c) : PassesEnd::NearVisit;
    Store(p, c);
    if (end == PassesEnd::NearVisit) {
      ExactPass(p, b.span, b.shown);
    } else {
      if (end == PassesEnd::Polled) p.machine.keyboardPolled();
      if (!s.input.keys.empty()) HandleKey(p, s.input.keys.pop(), ruleHigh, ruleLow);
    }
    c = Load(p);
    b.low = ruleLow, b.high = ruleHigh;
  }
}

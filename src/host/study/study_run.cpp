// The per-run core of the sweep: to be replaced by the trace and settle
// modules of the observe host once they land, behind the same function.
#include "host/study/study_run.h"

#include "app/main_flow.h"
#include "automaton/grid.h"
#include "board/geometry.h"
#include "host/key_script.h"
#include "host/script_player.h"
#include "screen/failure.h"
#include "screen/graphics.h"

namespace {

// The pixel at the centre of cell (x, y): the same single-precision
// expression that DrawCell places the disc with.
std::size_t CentrePixel(int x, int y) {
  const auto x3 = static_cast<std::int16_t>(3 * x);
  const auto y2 = static_cast<std::int16_t>(2 * y);
  const auto n3 = static_cast<std::int16_t>(3 * boardRadius);
  const float px = (static_cast<float>(x3) * cellHalfSide) + (320.0f - (static_cast<float>(n3) * cellHalfSide));
  const float py = ((static_cast<float>(y2) * cellApothem) + (static_cast<float>(x) * cellApothem)) +
                   (20.0f - (static_cast<float>(boardRadius) * cellApothem));
  return static_cast<std::size_t>(RoundToPixel(py)) * kScreenWidth + static_cast<std::size_t>(RoundToPixel(px));
}

// The window as the legend shows it: disc i is lit in colour i inside it.
StudyWindow ShownWindow(const MachineState& state) {
  StudyWindow window{7, 0};
  for (int i = 1; i <= 6; ++i) {
    if (state.shownPlane()[385 * kScreenWidth + 20 * i + 140] != i) continue;
    if (window.low > i) window.low = i;
    window.high = i;
  }
  return window;
}

// A headless machine that also runs the settled check at the multiples of
// kSettleCheckEvery polls and powers off at the first settled one.
class StudyMachine final : public Machine {
 public:
  StudyMachine(const std::vector<ScriptKey>& keys, std::uint64_t pollsMax)
      : Machine(true), script_{keys, pollsMax, 0} {
    TypeDueKeys(script_, state, 0);
    aim();
  }

  std::uint64_t settledAt = 0;

  void keyboardPolled() override {
    // The poll after P polls: the board is the one that a run of P polls
    // ends with, which is what the check at P describes.
    const std::uint64_t made = state.polls - 1;
    if (PastPollLimit(script_, state)) {
      --state.polls;
      throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
    }
    if (made != 0 && made % kSettleCheckEvery == 0 && cellGrid.high >= cellGrid.low &&
        CountBoard(state, false).settled) {
      settledAt = made;
      --state.polls;
      throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
    }
    TypeDueKeys(script_, state, made);
    aim();
  }
  void service() override {}
  void waitForKey() override {
    if (state.holdReleased || state.breakPending || state.endRequested) return;
    if (!KeysLeft(script_)) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
    TypeNextKey(script_, state);
    aim();
  }
  TimeOfDay timeOfDay() override { return clock; }

  TimeOfDay clock;

 private:
  void aim() {
    const std::uint64_t check = (state.polls / kSettleCheckEvery + 1) * kSettleCheckEvery + 1;
    const std::uint64_t script = NextScriptPoll(script_);
    state.pollAttention = script < check ? script : check;
  }

  ScriptPlayer script_;
};

}  // namespace

BoardCount CountBoard(const MachineState& state, bool full) {
  BoardCount count;
  const StudyWindow window = ShownWindow(state);
  const int n = boardRadius;
  const std::uint8_t* shown = state.shownPlane();
  const auto side = static_cast<std::size_t>(cellGrid.high - cellGrid.low + 1);
  const std::int16_t* cells = cellGrid.cells.data();
  auto at = [&](int x, int y) { return cells[static_cast<std::size_t>(x + 1) * side + static_cast<std::size_t>(y + 1)]; };
  bool settled = true;
  for (int x = 0; x <= 2 * n; ++x) {
    for (int y = 0; y <= 2 * n; ++y) {
      if (x + y < n || x + y > 3 * n) continue;
      const int around = at(x, y - 1) + at(x + 1, y - 1) + at(x + 1, y) + at(x, y + 1) + at(x - 1, y + 1) + at(x - 1, y);
      const bool inside = window.low <= around && around <= window.high;
      if (at(x, y) != 0) {
        const int colour = shown[CentrePixel(x, y)];
        if (!inside || colour != around) settled = false;
        ++count.live;
        if (colour >= 1 && colour <= 6) ++count.colours[colour - 1];
      } else if (inside) {
        settled = false;
      }
      if (!settled && !full) return count;
    }
  }
  count.settled = settled;
  return count;
}

StudyOutcome RunStudyRun(const StudyRun& run, std::uint64_t pollsMax) {
  StudyMachine machine(ParseKeyScript(RunKeys(run)).keys, pollsMax);
  machine.clock = run.clock;
  RunProgram(machine);
  StudyOutcome outcome;
  outcome.run = run.index;
  outcome.settled = machine.settledAt != 0 ? 1 : 0;
  outcome.settledAt = machine.settledAt;
  outcome.polls = machine.state.polls;
  const BoardCount count = CountBoard(machine.state, true);
  outcome.live = count.live;
  for (int k = 0; k < 6; ++k) outcome.colours[k] = count.colours[k];
  return outcome;
}

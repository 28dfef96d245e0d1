// The per-run core of the sweep, over the observe host's settled check and
// trace counts.
#include "host/study/study_run.h"

#include "app/main_flow.h"
#include "automaton/grid.h"
#include "board/geometry.h"
#include "host/key_script.h"
#include "host/script_player.h"
#include "screen/failure.h"
#include "host/observe/board_watch.h"

namespace {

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
    if (made != 0 && made % kSettleCheckEvery == 0 && Settled()) {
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
  BoardWatch watch;

  // The board's counts now; an empty row before the board is drawn.
  TraceRow Count() {
    RuleWindow window;
    if (!Watching() || !ShownRuleWindow(state, window)) return TraceRow{};
    return CountTraceRow(watch, state, state.polls, window);
  }

 private:
  // The board is set up once its grid exists; its cells are found then.
  bool Watching() {
    if (cellGrid.high < cellGrid.low) return false;
    if (watch.radius == 0) WatchBoard(watch);
    return true;
  }
  bool Settled() {
    RuleWindow window;
    return Watching() && ShownRuleWindow(state, window) && BoardSettled(watch, state, window);
  }

  // Asks for the next poll that needs the machine: a key or the limit
  // falling due, or the next check.
  void aim() {
    const std::uint64_t check = (state.polls / kSettleCheckEvery + 1) * kSettleCheckEvery + 1;
    const std::uint64_t script = NextScriptPoll(script_);
    state.pollAttention = script < check ? script : check;
  }

  ScriptPlayer script_;
};

}  // namespace

StudyOutcome RunStudyRun(const StudyRun& run, std::uint64_t pollsMax) {
  StudyMachine machine(ParseKeyScript(RunKeys(run)).keys, pollsMax);
  machine.clock = run.clock;
  RunProgram(machine);
  StudyOutcome outcome;
  outcome.run = run.index;
  outcome.settled = machine.settledAt != 0 ? 1 : 0;
  outcome.settledAt = machine.settledAt;
  outcome.polls = machine.state.polls;
  const TraceRow count = machine.Count();
  outcome.live = count.live;
  for (int k = 0; k < 6; ++k) outcome.colours[k] = count.colour[k];
  return outcome;
}

// The per-run core of the sweep: the headless machine with the observe
// library's settled check and board counts.
#include "host/study/study_run.h"

#include "app/main_flow.h"
#include "automaton/grid.h"
#include "host/common/key_script.h"
#include "host/native/headless_machine.h"
#include "host/observe/board_watch.h"
#include "screen/failure.h"

namespace {

// The headless machine of `quolbrin --headless`, which also runs the
// settled check at the multiples of kSettleCheckEvery polls and powers off
// at the first check that finds the board settled. Everything else (the
// script, the limit, the waits) is the headless machine's own, so that a
// row is the single run of its keys.
class StudyMachine final : public HeadlessMachine {
 public:
  explicit StudyMachine(MachineSettings settings) : HeadlessMachine(std::move(settings)) { scheduleNextLook(); }

  std::uint64_t settledAt = 0;

  // The board's counts now; an empty row before the board is drawn.
  TraceRow count() {
    RuleWindow window;
    if (!watching() || !ShownRuleWindow(state, window)) return TraceRow{};
    return CountTraceRow(watch_, state, state.schedule.polls, window);
  }

 private:
  void polled() override {
    // This is the poll after P polls: the board is the one that a run of
    // P polls ends with, which is what the check at P describes.
    const std::uint64_t made = state.schedule.polls - 1;
    if (made == 0 || made % kSettleCheckEvery != 0 || !settled()) return;
    settledAt = made;
    --state.schedule.polls;  // that poll was never answered, as at --polls P
    throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
  }
  std::uint64_t nextVisitPoll() const override {
    return (state.schedule.polls / kSettleCheckEvery + 1) * kSettleCheckEvery + 1;
  }

  // The board is watched once its grid exists; its cells are found then.
  bool watching() {
    if (cellGrid.high < cellGrid.low) return false;
    if (watch_.radius == 0) WatchBoard(watch_);
    return true;
  }
  bool settled() {
    RuleWindow window;
    return watching() && ShownRuleWindow(state, window) && BoardSettled(watch_, state, window);
  }

  BoardWatch watch_;
};

}  // namespace

StudyOutcome RunStudyRun(const StudyRun& run, std::uint64_t pollsMax) {
  MachineSettings settings;
  settings.clock = run.clock;
  settings.keys = ParseKeyScript(RunKeys(run)).keys;
  settings.polls = pollsMax;
  StudyMachine machine(std::move(settings));
  RunProgram(machine);
  StudyOutcome outcome;
  outcome.run = run.index;
  outcome.settled = machine.settledAt != 0 ? 1 : 0;
  outcome.settledAt = machine.settledAt;
  outcome.polls = machine.state.schedule.polls;
  const TraceRow count = machine.count();
  outcome.live = count.live;
  for (int k = 0; k < 6; ++k) outcome.colours[k] = count.colour[k];
  return outcome;
}

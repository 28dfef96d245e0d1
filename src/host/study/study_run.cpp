// The per-run core of the sweep: the headless machine of `quolbrin
// --headless --until-fate`, set as that command line sets it (RunSettings):
// the settled check and the fate are those every machine runs (ObservePoll,
// every kSettleCheckEvery polls and at the random-cycle boundaries), and it
// powers off as soon as the fate is known; the script, the limit and the
// waits are the headless machine's own, so that a row is the single run of
// its keys. Then the observe library's board counts.
#include "host/study/study_run.h"

#include "app/main_flow.h"
#include "screen/failure.h"
#include "services/keys/key_script.h"
#include "services/observe/board_watch.h"
#include "services/scripted/headless_machine.h"
#include "services/scripted/run_settings.h"

namespace {

// The board's counts on `machine` now; an empty row before the board is drawn.
TraceRow CountBoard(const HeadlessMachine& machine) {
  const ProgramView& program = machine.program();
  if (!program.loaded() || !program.hasGrid() || !program.hasRuleWindow()) return TraceRow{};
  BoardWatch watch;
  WatchBoard(watch, program);
  return CountTraceRow(watch, program, machine.state, machine.state.schedule.polls, RuleWindowOf(program));
}

}  // namespace

StudyOutcome RunStudyRun(const StudyRun& run, std::uint64_t pollsMax) {
  // quolbrin --headless --until-settled --until-fate --clock C --keys K --polls N.
  Options o;
  o.untilSettled = o.untilFate = true;
  o.clock = run.clock;
  o.keys = ParseKeyScript(RunKeys(run)).keys;
  o.polls = pollsMax;
  MachineSettings settings = RunSettings(o);
  HeadlessMachine runMachine(std::move(settings));
  Program program(runMachine);
  RunObserved(runMachine, program);
  runMachine.finishObserving();
  StudyOutcome outcome;
  outcome.run = run.index;
  outcome.settled = runMachine.observer().settledAt ? 1 : 0;
  outcome.settledAt = runMachine.observer().settledAt.value_or(0);
  outcome.polls = runMachine.state.schedule.polls;
  const TraceRow count = CountBoard(runMachine);
  outcome.live = count.live;
  for (int k = 0; k < 6; ++k) outcome.colours[k] = count.colour[k];
  const FateFound fate = KnownFate(runMachine.observer().fate);
  outcome.fate = static_cast<std::uint8_t>(fate.fate);
  outcome.fateAt = fate.fate == Fate::Open ? 0 : fate.at;
  outcome.period = fate.period;
  outcome.flickering = fate.flickering;
  return outcome;
}

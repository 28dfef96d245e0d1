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

// The curve being recorded, with a watch of its own, so that the run's
// settled check and fate see what they would without it.
struct CurveRecorder {
  StudyCurve* curve = nullptr;
  std::uint64_t cells = 1;
  std::uint64_t sweeps = 1;
  BoardWatch watch;
};

// polls for `sweeps`, or UINT64_MAX past what a count of polls holds.
std::uint64_t CurvePolls(std::uint64_t sweeps, std::uint64_t cells) {
  return sweeps > UINT64_MAX / cells ? UINT64_MAX : sweeps * cells;
}

std::uint64_t CountCurve(void* user, const MachineState& state, const ProgramView& program, std::uint64_t polls) {
  auto& r = *static_cast<CurveRecorder*>(user);
  if (program.loaded() && program.hasGrid() && program.hasRuleWindow() && r.curve->points < kMostCurvePoints) {
    if (r.watch.radius != program.boardRadius()) WatchBoard(r.watch, program);
    const TraceRow row = CountTraceRow(r.watch, program, state, polls, RuleWindowOf(program));
    CurvePoint& p = r.curve->point[r.curve->points++];
    p.sweeps = r.sweeps;
    p.polls = polls;
    p.live = row.live;
    for (int k = 0; k < 6; ++k) p.colours[k] = row.colour[k];
  }
  r.sweeps = NextCurveSweeps(r.sweeps);
  return CurvePolls(r.sweeps, r.cells);
}

}  // namespace

std::uint64_t NextCurveSweeps(std::uint64_t sweeps) {
  if (sweeps < 10) return sweeps + 1;
  std::uint64_t decade = 1;
  while (sweeps / decade >= 10) decade *= 10;
  const std::uint64_t lead = sweeps / decade;  // 1, 2 or 5
  const std::uint64_t next = lead == 1 ? 2 : lead == 2 ? 5 : 10;
  return decade > UINT64_MAX / next ? UINT64_MAX : next * decade;
}

StudyOutcome RunStudyRun(const StudyRun& run, std::uint64_t pollsMax, StudyCurve* curve) {
  // quolbrin --headless --until-settled --until-fate --clock C --keys K --polls N.
  Options o;
  o.untilSettled = o.untilFate = true;
  o.clock = run.clock;
  o.keys = ParseKeyScript(RunKeys(run)).keys;
  o.polls = pollsMax;
  MachineSettings settings = RunSettings(o);
  CurveRecorder recorder;
  recorder.curve = curve;
  recorder.cells = static_cast<std::uint64_t>(BoardCells(run.radius));
  if (curve) {
    curve->points = 0;
    settings.observe.counts = {CountCurve, &recorder, CurvePolls(1, recorder.cells)};
  }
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

#include "host/observe/run_observer.h"

namespace {

// The first multiple of `every` at or above `polls`, plus one.
std::uint64_t PollAfterMultiple(std::uint64_t polls, std::uint64_t every) {
  const std::uint64_t multiple = (polls + every - 1) / every * every;
  return multiple == UINT64_MAX ? UINT64_MAX : multiple + 1;
}

// Finds the board's cells once its grid exists: false before that.
bool Watching(RunObserver& o, const ProgramView& program) {
  if (!program.hasGrid()) return false;
  if (o.watch.radius != program.boardRadius()) WatchBoard(o.watch, program);
  return true;
}

void TakeFrame(RunObserver& o, const MachineState& state, std::uint64_t polls) {
  if (o.framesFailed || !o.settings.frames.frame || o.lastFrame == polls) return;
  o.lastFrame = polls;
  if (!o.settings.frames.frame(o.settings.frames.user, state, polls)) o.framesFailed = true;
}

// The check (and row) for the board after `polls` polls; `scheduled` for
// the checks at the multiples, which alone can be settledAt.
void Check(RunObserver& o, const MachineState& state, const ProgramView& program, std::uint64_t polls, bool scheduled) {
  const RuleWindow window = RuleWindowOf(program);
  if (o.settings.trace) {
    const TraceRow row = CountTraceRow(o.watch, program, state, polls, window);
    o.settled = row.settled;
    WriteTraceRow(*o.settings.trace, row);
    o.lastRow = polls;
  } else {
    o.settled = BoardSettled(o.watch, program, state, window);
  }
  if (scheduled && o.settled && !o.settledAt) o.settledAt = polls;
}

}  // namespace

RuleWindow RuleWindowOf(const ProgramView& program) { return RuleWindow{program.ruleLow(), program.ruleHigh()}; }

std::uint64_t NextObservePoll(const RunObserver& o, std::uint64_t polls) {
  std::uint64_t at = UINT64_MAX;
  if (o.settings.checks && o.settings.checkEvery) at = PollAfterMultiple(polls, o.settings.checkEvery);
  if (o.settings.frames.frame && o.settings.frames.every && !o.framesFailed) {
    const std::uint64_t frame = PollAfterMultiple(polls, o.settings.frames.every);
    if (frame < at) at = frame;
  }
  return at;
}

bool ObservePoll(RunObserver& o, const MachineState& state, const ProgramView& program) {
  if (state.schedule.polls == 0) return false;
  const std::uint64_t polls = state.schedule.polls - 1;
  if (o.settings.frames.every && polls % o.settings.frames.every == 0) TakeFrame(o, state, polls);
  if (!o.settings.checks || !o.settings.checkEvery || polls == 0 || polls % o.settings.checkEvery != 0) return false;
  if (!program.loaded() || program.phase() != ProgramPhase::Board || !Watching(o, program)) return false;
  Check(o, state, program, polls, true);
  return o.settled && o.settings.untilSettled;
}

void FinishObserving(RunObserver& o, const MachineState& state, const ProgramView& program) {
  const std::uint64_t polls = state.schedule.polls;
  TakeFrame(o, state, polls);
  if (!o.settings.trace || o.lastRow == polls) return;
  // Also when the run ended at the quit prompt: the window is still the board's.
  if (!program.hasRuleWindow() || !Watching(o, program)) return;
  Check(o, state, program, polls, false);
}

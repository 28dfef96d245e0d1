#include "services/observe/run_observer.h"

#include <algorithm>

#include "services/observe/fate.h"
#include "services/text/grouped_number.h"

namespace {

// The first multiple of `every` at or above `polls`, plus one.
std::uint64_t PollAfterMultiple(std::uint64_t polls, std::uint64_t every) {
  // No multiple is left below 2^64 (--record-from at the largest count).
  if (polls > UINT64_MAX - (every - 1)) return UINT64_MAX;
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
  if (o.framesFailed || !o.settings.frames.frame || o.lastFrame == polls || polls < o.settings.frames.from) return;
  o.watchingOpening = o.lastFrame == UINT64_MAX;
  o.openingChanges = state.display.changes;
  o.lastFrame = polls;
  if (!o.settings.frames.frame(o.settings.frames.user, state, polls)) o.framesFailed = true;
}

// A settled check belongs to the board after `polls` polls.
bool CheckDue(const RunObserver& o, std::uint64_t polls) {
  return o.settings.checks && o.settings.checkEvery && polls != 0 && polls % o.settings.checkEvery == 0;
}

// The board runs, or ran when the run ended: the update loop, not the
// title nor the quit prompt.
bool BoardRunning(const ProgramView& program) {
  if (!program.loaded()) return false;
  const ProgramPhase phase = program.phase() == ProgramPhase::Ended ? program.endedIn() : program.phase();
  return phase == ProgramPhase::Board;
}

// The check (and row) for the board after `polls` polls; `scheduled` for
// the checks at the multiples, which alone can be settledAt: an end that
// falls between them would otherwise make settled_at depend on where the
// run happened to stop.
void Check(RunObserver& o, const MachineState& state, const ProgramView& program, std::uint64_t polls, bool scheduled) {
  const RuleWindow window = RuleWindowOf(program);
  TraceRow row;
  const bool stillSettled = o.settled && state.keysTyped == o.settledTyped;
  if (stillSettled) {
    row = o.settledRow;
    row.polls = polls;
    row.changed = 0;  // the board is the last row's
  } else if (o.settings.trace) {
    row = CountTraceRow(o.watch, program, state, polls, window);
    o.settled = row.settled;
  } else {
    o.settled = BoardSettled(o.watch, program, state, window);
  }
  if (o.settled && !stillSettled) {
    o.settledTyped = state.keysTyped;
    o.settledRow = row;  // read only with a trace, whose rows it repeats
  }
  o.lastCheck = polls;
  if (scheduled) FateAtCheck(o.fate, o.watch, program, state, polls, o.settled);
  if (scheduled && o.settled && !o.settledAt) o.settledAt = polls;
  if (o.settings.trace) {
    row.fate = o.fate.found.fate;
    WriteTraceRow(*o.settings.trace, row);
  }
}

bool FateKnown(const RunObserver& o) { return o.fate.found.fate != Fate::Open; }

}  // namespace

RuleWindow RuleWindowOf(const ProgramView& program) { return RuleWindow{program.ruleLow(), program.ruleHigh()}; }

std::uint64_t NextObservePoll(const RunObserver& o, std::uint64_t polls) {
  if (o.settings.endNow && *o.settings.endNow) return polls + 1;
  std::uint64_t at = UINT64_MAX;
  if (o.settings.checks && o.settings.checkEvery) at = PollAfterMultiple(polls, o.settings.checkEvery);
  if (o.settings.frames.frame && o.settings.frames.every && !o.framesFailed) {
    const std::uint64_t frame =
        o.watchingOpening ? polls + 1
                          : PollAfterMultiple(std::max(polls, o.settings.frames.from), o.settings.frames.every);
    if (frame < at) at = frame;
  }
  if (o.fate.nextBoundary < at - 1) at = o.fate.nextBoundary + 1;
  return at;
}

bool ObservePoll(RunObserver& o, const MachineState& state, const ProgramView& program) {
  if (state.schedule.polls == 0) return false;
  const std::uint64_t polls = state.schedule.polls - 1;
  // A frame after the first one ends the watch of the opening.
  if ((o.settings.frames.every && polls % o.settings.frames.every == 0) ||
      (o.watchingOpening && state.display.changes != o.openingChanges))
    TakeFrame(o, state, polls);
  if (CheckDue(o, polls) && BoardRunning(program) && Watching(o, program)) {
    Check(o, state, program, polls, true);
    if (o.settled && o.settings.untilSettled) return true;
  }
  if (polls >= o.fate.nextBoundary && Watching(o, program)) FateAtBoundary(o.fate, o.watch, program, state, polls);
  if (o.settings.untilFate && FateKnown(o)) return true;
  return o.settings.endNow && *o.settings.endNow;
}

void FinishObserving(RunObserver& o, const MachineState& state, const ProgramView& program) {
  const std::uint64_t polls = state.schedule.polls;
  TakeFrame(o, state, polls);
  if (o.lastCheck == polls) return;
  // The check due at these polls would come at the next poll, which a run
  // that ends here never makes; it is the same board, so it counts as that
  // check, and a run cut at a multiple (--polls, a replay's "off", a study's
  // --polls-max) finds what a longer one finds there.
  if (CheckDue(o, polls) && BoardRunning(program) && Watching(o, program)) {
    Check(o, state, program, polls, true);
    return;
  }
  if (!o.settings.trace) return;
  // Also when the run ended at the quit prompt: the window is still the board's.
  if (!program.hasRuleWindow() || !Watching(o, program)) return;
  Check(o, state, program, polls, false);
}

std::string BoardStatus(const RunObserver& o, const ProgramView& program, std::uint64_t polls) {
  std::string status;
  if (!program.hasRuleWindow() || !program.hasGrid()) return status;
  int live = 0;
  for (const std::int16_t cell : program.cellGrid().cells) live += cell;  // the ring around the board stays dead
  status += '[';
  status += std::to_string(program.ruleLow());
  status += ", ";
  status += std::to_string(program.ruleHigh());
  status += "], ";
  status += GroupedNumber(polls);
  status += " polls, ";
  status += GroupedNumber(static_cast<std::uint64_t>(live));
  status += " live";
  const FateFound found = KnownFate(o.fate);
  if (found.fate == Fate::Cycling || found.fate == Fate::Died) {
    status += ", ";
    status += FateText(found);
  }
  return status;
}

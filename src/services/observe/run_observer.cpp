#include "services/observe/run_observer.h"

#include "app/texts.h"
#include "automaton/grid.h"
#include "board/geometry.h"

namespace {

// The first multiple of `every` at or above `polls`, plus one.
std::uint64_t PollAfterMultiple(std::uint64_t polls, std::uint64_t every) {
  const std::uint64_t multiple = (polls + every - 1) / every * every;
  return multiple == UINT64_MAX ? UINT64_MAX : multiple + 1;
}

// The Shift-JIS code of the quit prompt's first character, which stands at
// row 25, column 55 while the prompt is shown.
constexpr std::uint16_t kQuitPromptCode = static_cast<std::uint16_t>((static_cast<unsigned char>(kQuitPrompt[0]) << 8) |
                                                                     static_cast<unsigned char>(kQuitPrompt[1]));

bool QuitPromptShown(const MachineState& state) {
  const TextCell& cell = state.display.text[24][54];
  return cell.code == kQuitPromptCode && cell.half == 1;
}

// Finds the board's cells once its grid exists: false before that.
bool Watching(RunObserver& o) {
  if (cellGrid.high < cellGrid.low || boardRadius == 0) return false;
  if (o.watch.radius != boardRadius) WatchBoard(o.watch);
  return true;
}

void TakeFrame(RunObserver& o, const MachineState& state, std::uint64_t polls) {
  if (o.framesFailed || !o.settings.frames.frame || o.lastFrame == polls) return;
  o.lastFrame = polls;
  if (!o.settings.frames.frame(o.settings.frames.user, state, polls)) o.framesFailed = true;
}

// A settled check belongs to the board after `polls` polls.
bool CheckDue(const RunObserver& o, std::uint64_t polls) {
  return o.settings.checks && o.settings.checkEvery && polls != 0 && polls % o.settings.checkEvery == 0;
}

// The check (and row) for the board after `polls` polls; `scheduled` for
// the checks at the multiples, which alone can be settledAt: an end that
// falls between them would otherwise make settled_at depend on where the
// run happened to stop.
void Check(RunObserver& o, const MachineState& state, std::uint64_t polls, RuleWindow window, bool scheduled) {
  if (o.settings.trace) {
    const TraceRow row = CountTraceRow(o.watch, state, polls, window);
    o.settled = row.settled;
    WriteTraceRow(*o.settings.trace, row);
  } else {
    o.settled = BoardSettled(o.watch, state, window);
  }
  o.lastCheck = polls;
  if (scheduled && o.settled && !o.settledAt) o.settledAt = polls;
}

}  // namespace

bool BoardRunning(const MachineState& state, RuleWindow& window) {
  if (cellGrid.high < cellGrid.low || boardRadius == 0) return false;
  return ShownRuleWindow(state, window) && !QuitPromptShown(state);
}

std::uint64_t NextObservePoll(const RunObserver& o, std::uint64_t polls) {
  if (o.settings.endNow && *o.settings.endNow) return polls + 1;
  std::uint64_t at = UINT64_MAX;
  if (o.settings.checks && o.settings.checkEvery) at = PollAfterMultiple(polls, o.settings.checkEvery);
  if (o.settings.frames.frame && o.settings.frames.every && !o.framesFailed) {
    const std::uint64_t frame = PollAfterMultiple(polls, o.settings.frames.every);
    if (frame < at) at = frame;
  }
  return at;
}

bool ObservePoll(RunObserver& o, const MachineState& state) {
  if (state.schedule.polls == 0) return false;
  const std::uint64_t polls = state.schedule.polls - 1;
  if (o.settings.frames.every && polls % o.settings.frames.every == 0) TakeFrame(o, state, polls);
  RuleWindow window;
  if (CheckDue(o, polls) && BoardRunning(state, window) && Watching(o)) {
    Check(o, state, polls, window, true);
    if (o.settled && o.settings.untilSettled) return true;
  }
  return o.settings.endNow && *o.settings.endNow;
}

void FinishObserving(RunObserver& o, const MachineState& state) {
  const std::uint64_t polls = state.schedule.polls;
  TakeFrame(o, state, polls);
  if (o.lastCheck == polls) return;
  RuleWindow window;
  // The check due at these polls would come at the next poll, which a run
  // that ends here never makes; it is the same board, so it counts as that
  // check, and a run cut at a multiple (--polls, a replay's "off", a study's
  // --polls-max) finds what a longer one finds there.
  if (CheckDue(o, polls) && BoardRunning(state, window) && Watching(o)) {
    Check(o, state, polls, window, true);
    return;
  }
  if (!o.settings.trace) return;
  // At the quit prompt the legend still shows the board's window.
  if (cellGrid.high < cellGrid.low || boardRadius == 0 || !ShownRuleWindow(state, window) || !Watching(o)) return;
  Check(o, state, polls, window, false);
}

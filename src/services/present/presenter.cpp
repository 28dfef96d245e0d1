/*
 * Tells when a new frame is worth composing, and composes only the areas gathered as damage.
 * Changes collect in `damage` until ComposeFrame redraws them into `next`; what then differs from
 * `frame` goes to `shownDamage` and on to the caller. The FrameMark fields record what that frame
 * showed, for the next FramePending to compare.
 */
#include "services/present/presenter.h"

#include <algorithm>

namespace {

// No compose gives it: its pixels are 0xRRGGBB.
constexpr std::uint32_t kNotShown = 0xFF000000u;

}  // namespace

void ForgetShown(Presenter& presenter) { std::fill(presenter.frame.begin(), presenter.frame.end(), kNotShown); }

bool FramePending(FrameMark& mark, const MachineState& state, std::uint64_t milliseconds) {
  if (state.display.changes != mark.shownChanges) return true;
  const BlinkPhase blink = BlinkPhaseAt(milliseconds);
  if (blink == mark.shownBlink) return false;
  if (TextBlinks(state)) return true;
  // Later calls in this phase then return before asking TextBlinks again.
  mark.shownBlink = blink;  // nothing blinks: the turn shows nothing new
  return false;
}

bool FramePending(Presenter& presenter, const MachineState& state, std::uint64_t milliseconds) {
  return presenter.exposed || FramePending(static_cast<FrameMark&>(presenter), state, milliseconds);
}

void TakeChanges(Presenter& presenter, MachineState& state) { presenter.damage.add(TakeChangedArea(state)); }

ComposedFrame ComposeFrame(Presenter& presenter, MachineState& state, std::uint64_t milliseconds) {
  const BlinkPhase blink = BlinkPhaseAt(milliseconds);
  TakeChanges(presenter, state);
  // Cells that blink change with the phase alone, without any change by the services, so they must
  // join the damage before it is taken.
  if (blink != presenter.shownBlink) presenter.damage.add(CellPixels(BlinkingCells(state)));
  for (const ScreenRect& area : presenter.damage.take()) {
    ComposeArea(state, presenter.next.data(), blink, area);
    presenter.shownDamage.addDiffering(presenter.next.data(), presenter.frame.data(), area);
  }
  const ComposedFrame composed{blink, presenter.shownDamage.take(), presenter.exposed};
  presenter.shownChanges = state.display.changes;
  presenter.shownBlink = blink;
  presenter.exposed = false;
  return composed;
}

std::uint64_t WaitUntilBlinkTurns(const MachineState& state, std::uint64_t milliseconds, std::uint64_t longest) {
  if (!TextBlinks(state)) return longest;
  const std::uint64_t untilTurn = kBlinkHalfPeriodMilliseconds - milliseconds % kBlinkHalfPeriodMilliseconds;
  // On an exact multiple of the half period the remainder is 0, and the wait is a whole half
  // period plus 1.
  return std::min(longest, untilTurn + 1);
}

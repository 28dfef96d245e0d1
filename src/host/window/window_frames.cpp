#include <algorithm>
#include <cstdio>

#include "host/window/window_clock.h"
#include "host/window/window_machine.h"
#include "host/window/window_view.h"
#include "services/common/file_message.h"
#include "services/record/streamed_file.h"

// Whether a frame at `now` shows something new: the services changed the
// screen, or the blink has turned while some text blinks. A turn while
// nothing blinks is taken as shown.
bool WindowMachine::framePending(std::int64_t now) {
  if (state.display.changes != frames_.shownChanges) return true;
  const BlinkPhase blink = BlinkPhaseAt(BlinkMilliseconds(now));
  if (blink == frames_.shownBlink) return false;
  if (TextBlinks(state)) return true;
  frames_.shownBlink = blink;
  return false;
}

void WindowMachine::snapshot(std::int64_t now, bool record) {
  const bool pending = framePending(now);
  WindowSnapshot& s = link_.back();
  s.damage.add(TakeChangedArea(state));
  // Copied into storage of the same size: nothing is allocated.
  s.display = state.display;
  s.taken = now;
  s.polls = state.schedule.polls;
  s.speed = speed_;
  s.speedsTaken = speedsTaken_;
  s.recording = recording_.file != nullptr;
  s.settled = recording_.settled;
  s.board = recording_.board;
  recording_.titleChanged = false;
  const BlinkPhase blink = BlinkPhaseAt(BlinkMilliseconds(now));
  frames_.shownChanges = state.display.changes;
  frames_.shownBlink = blink;
  if (pending) {
    if (recording_.file && record) recordFrame(blink, now);
    ++frames_.snapshots;
    // A steady cadence while the visits come often; after a quiet spell the
    // next frame may follow soon.
    frames_.next = std::max(frames_.next + frames_.interval, now + frames_.interval / 2);
  }
  link_.post();
}

void WindowMachine::snapshotNow() { snapshot(Now(), false); }

void WindowMachine::startRecording(std::unique_ptr<GifFile> recording) {
  recording_.file = std::move(recording);
  // The next frame is handed on, and recorded, whatever changed.
  frames_.shownChanges = UINT64_MAX;
  recording_.titleChanged = true;
}

bool WindowMachine::stopRecording() {
  if (!recording_.file) return true;
  const bool ok = FinishGifFile(*recording_.file, BlinkMilliseconds(Now()));
  if (ok && recording_.announced) {
    std::fprintf(ProgramLines(), "recorded: %s\n", recording_.file->file.path.c_str());
    std::fflush(ProgramLines());
  }
  recording_.file.reset();
  recording_.announced = false;
  recording_.titleChanged = true;
  return ok;
}

// A recording that fails is reported by its file and ends here; the run
// goes on.
void WindowMachine::recordFrame(BlinkPhase blink, std::int64_t now) {
  if (OfferGifFrame(*recording_.file, state, blink, BlinkMilliseconds(now))) return;
  recording_.file.reset();
  recording_.announced = false;
  recording_.titleChanged = true;
}

void WindowMachine::noteSettled() {
  recording_.settled = observer().settled;
  // The board as the check found it, not as it was at the last look.
  recording_.board = BoardStatus(observer(), ProgramView(*this), state.schedule.polls);
  recording_.titleChanged = true;
}

void WindowMachine::noteBoard(std::int64_t now) {
  if (now < recording_.nextBoard) return;
  // Four times a second: often enough to follow, rare enough to cost nothing.
  recording_.nextBoard = now + 250 * kMillisecond;
  std::string board = BoardStatus(observer(), ProgramView(*this), state.schedule.polls);
  if (board == recording_.board) return;
  recording_.board = std::move(board);
  recording_.titleChanged = true;
}

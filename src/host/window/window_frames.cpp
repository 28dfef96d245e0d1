#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/window/window_clock.h"
#include "host/window/window_machine.h"
#include "host/window/window_view.h"
#include "services/record/streamed_file.h"
#include "services/text/file_message.h"

namespace {

// All of `from` but the page not shown, which the window never reads: half
// the bytes at every frame. The hidden pages are set aside while the rest is
// assigned, and both stay where they were; the shown page is copied into
// storage of the same size, so nothing is allocated.
void CopyShownDisplay(MachineState::Display& to, MachineState::Display& from) {
  if (from.displayPage != 0 && from.displayPage != 1) {
    to = from;
    return;
  }
  const int hidden = 1 - from.displayPage;
  std::vector<std::uint8_t> fromHidden, toHidden;
  fromHidden.swap(from.pages[hidden]);
  toHidden.swap(to.pages[hidden]);
  to = from;
  from.pages[hidden].swap(fromHidden);
  to.pages[hidden].swap(toHidden);
}

}  // namespace

ScreenLook LookOf(const MachineState::Display& display) {
  ScreenLook look;
  look.mode = display.mode;
  look.colourMode = display.colourMode;
  look.displayPage = display.displayPage;
  look.graphicsShown = display.graphicsShown;
  std::copy(display.palette, display.palette + 16, look.palette);
  std::copy(&display.text[0][0], &display.text[0][0] + kTextRows * kTextColumns, &look.text[0][0]);
  return look;
}

bool WindowMachine::looksAsPosted(const ScreenDamage& damage) const {
  return LookOf(state.display) == posted_.look && !damage.differs(state.shownPlane(), posted_.page.data());
}

void WindowMachine::notePosted(const ScreenDamage& damage) {
  const MachineState::Display& d = state.display;
  if (d.displayPage != posted_.look.displayPage) {
    std::copy(d.pages[d.displayPage].begin(), d.pages[d.displayPage].end(), posted_.page.begin());
  } else {
    damage.copyTiles(posted_.page.data(), state.shownPlane());
  }
  posted_.look = LookOf(d);
}

// A steady cadence while the visits come often; after a quiet spell the
// next frame may follow soon.
void WindowMachine::nextFrame(std::int64_t now) {
  frames_.next = std::max(frames_.next + frames_.interval, now + frames_.interval / 2);
}

void WindowMachine::snapshot(std::int64_t now, bool record) {
  bool pending = framePending(now);
  WindowSnapshot& s = link_.back();
  s.damage.add(TakeChangedArea(state));
  const BlinkPhase blink = BlinkPhaseAt(BlinkMilliseconds(now));
  // Cells drawn again as they were show nothing new: unless the blink has
  // turned or the title has news, the window is not woken for them.
  if (pending && !frames_.forced && blink == frames_.shownBlink && looksAsPosted(s.damage)) {
    s.damage.clear();
    frames_.shownChanges = state.display.changes;
    nextFrame(now);
    pending = false;
    if (!title_.changed) return;
  }
  CopyShownDisplay(s.display, state.display);
  s.taken = now;
  s.speed = speed_;
  s.speedsTaken = speedsTaken_;
  s.recording = recording();
  s.settled = title_.settled;
  s.board = title_.board;
  title_.changed = false;
  notePosted(s.damage);
  frames_.shownChanges = state.display.changes;
  frames_.shownBlink = blink;
  frames_.forced = false;
  if (pending) {
    if (recording() && record) recordFrame(blink, now);
    nextFrame(now);
  }
  link_.post();
}

void WindowMachine::snapshotNow() { snapshot(Now(), false); }

void WindowMachine::startRecording(std::unique_ptr<GifFile> recording) {
  recording_.whole = std::move(recording);
  forceFrame();
}

// The next frame is handed on, and recorded, whatever changed: a recording
// that starts has its first frame at once.
void WindowMachine::forceFrame() {
  frames_.shownChanges = UINT64_MAX;
  frames_.forced = true;
  title_.changed = true;
}

bool WindowMachine::stopKeyedRecording() {
  if (!recording_.keyed) return true;
  const bool ok = FinishGifFile(*recording_.keyed, BlinkMilliseconds(Now()));
  if (ok) {
    std::fprintf(ProgramLines(), "recorded: %s\n", recording_.keyed->file.path.c_str());
    std::fflush(ProgramLines());
  }
  recording_.keyed.reset();
  title_.changed = true;
  return ok;
}

bool WindowMachine::stopRecording() {
  // The last frame as the screenshot shows it, its blinking text shown,
  // though the window may not have presented it yet.
  if (recording()) recordFrame(BlinkPhase::Shown, Now());
  bool ok = stopKeyedRecording();
  if (!recording_.whole) return ok;
  ok = FinishGifFile(*recording_.whole, BlinkMilliseconds(Now())) && ok;
  recording_.whole.reset();
  title_.changed = true;
  return ok;
}

// A recording that fails is reported by its file and ends here; the run,
// and the other recording, go on.
void WindowMachine::recordFrame(BlinkPhase blink, std::int64_t now) {
  for (std::unique_ptr<GifFile>* file : {&recording_.whole, &recording_.keyed}) {
    if (!*file || OfferGifFrame(**file, state, blink, BlinkMilliseconds(now))) continue;
    file->reset();
    title_.changed = true;
  }
}

void WindowMachine::noteSettled() {
  title_.settled = observer().settled;
  // The board as the check found it, not as it was at the last look.
  title_.board = BoardStatus(observer(), program(), state.schedule.polls);
  title_.changed = true;
}

void WindowMachine::noteBoard(std::int64_t now) {
  if (now < title_.nextBoard) return;
  // Four times a second: often enough to follow, rare enough to cost nothing.
  title_.nextBoard = now + 250 * kMillisecond;
  std::string board = BoardStatus(observer(), program(), state.schedule.polls);
  if (board == title_.board) return;
  title_.board = std::move(board);
  title_.changed = true;
}

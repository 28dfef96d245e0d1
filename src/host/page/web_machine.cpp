#include "host/page/web_machine.h"

#include <cstddef>
#include <cstdint>

#include "host/page/web_page.h"
#include "host/page/web_recording.h"
#include "services/observe/fate.h"

namespace {

// The longest wait for a key: a wake-up a second costs nothing, and a page
// that missed a key is never stuck for longer.
constexpr std::uint64_t kLongestKeyWait = 1000;

// The blink's clock: whole milliseconds of the page's.
std::uint64_t BlinkMilliseconds(double now) { return static_cast<std::uint64_t>(now < 0 ? 0 : now); }

// 0xRRGGBB to the canvas's bytes R, G, B, A: on the little-endian machine
// that wasm is, the word 0xAABBGGRR.
void ToCanvas(const std::uint32_t* rgb, std::uint32_t* rgba, const ScreenRect& area) {
  for (int y = area.top; y <= area.bottom; ++y)
    for (int x = area.left; x <= area.right; ++x) {
      const std::uint32_t c = rgb[y * kScreenWidth + x];
      rgba[y * kScreenWidth + x] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }
}

// The whole screen at `blink`, in the canvas's bytes.
void ComposeCanvas(const MachineState& state, BlinkPhase blink, std::uint32_t* rgba) {
  ComposeArea(state, rgba, blink, kAllPixels);
  ToCanvas(rgba, rgba, kAllPixels);
}

}  // namespace

WebMachine::WebMachine(MachineSettings settings)
    : ScriptedMachine(std::move(settings)),
      canvas_(kScreenWidth * kScreenHeight),
      rects_(4 * ScreenDamage::kRows * ScreenDamage::kColumns) {
  // The canvas starts with nothing drawn: every tile goes onto it the first
  // time it is composed.
  ForgetShown(presenter_);
  SetPace(pace_, speed_, 0, quolbrin_page_now());
  nextVisit_ = pace_.pollsPerVisit;
  scheduleNextLook();
  quolbrin_page_speed(SpeedText(speed_).c_str());
}

void WebMachine::polled() {
  if (observer().settled != shownSettled_) {
    shownSettled_ = observer().settled;
    quolbrin_page_settled(shownSettled_ ? 1 : 0);
    nextBoard_ = 0;  // the board as the check found it, at the next visit
  }
  notePhase();
  if (state.schedule.polls >= nextVisit_) visit();
  waitOutHold();
}

void WebMachine::notePhase() {
  if (!program().loaded()) return;
  const ProgramPhase phase = program().phase();
  const PagePhase shown = phase == ProgramPhase::Board        ? PagePhase::Board
                          : phase == ProgramPhase::QuitPrompt ? PagePhase::QuitPrompt
                          : phase == ProgramPhase::Ended      ? PagePhase::Ended
                                                              : PagePhase::Title;
  if (static_cast<int>(shown) == shownPhase_) return;
  shownPhase_ = static_cast<int>(shown);
  quolbrin_page_phase(shownPhase_);
}

void WebMachine::noteBoard() {
  const double now = quolbrin_page_now();
  if (now < nextBoard_) return;
  nextBoard_ = now + 250;  // milliseconds: four times a second
  std::string board = BoardStatus(observer(), program(), state.schedule.polls);
  if (board == shownBoard_) return;
  shownBoard_ = std::move(board);
  quolbrin_page_board(shownBoard_.c_str());
  notePhase();
}

// The program is suspended only at its polls and before it starts, never
// in the steps between, so that those can do without Asyncify's
// instrumentation, which costs about a third of the speed: a hold typed on
// the page, or by the script's last key, is waited out here, and the program
// finds it released.
void WebMachine::waitOutHold() {
  if (!state.input.holdPending || holdOver() || scriptKeysLeft()) return;
  // The status line as the hold found the board: it may have come less
  // than a quarter of a second after the last look.
  nextBoard_ = 0;
  noteBoard();
  while (state.input.holdPending && !holdOver() && !scriptKeysLeft()) waitForFrame();
}

// Events reach the machine only while the program is suspended, and it is
// suspended only at polls: nothing to take in here.
void WebMachine::visited() {}

// Never suspends the program (see waitOutHold).
void WebMachine::waitInHold() {
  if (holdOver() || typeScriptKeyInHold()) return;
  // Not reached, since holds are waited out at polls; ending the hold is
  // better than a page that hangs.
  TypeKey(state, KeyString{});
}

TimeOfDay WebMachine::localTime() {
  std::int32_t f[4] = {};
  quolbrin_page_local_time(f);
  return TimeOfDay{f[0], f[1], f[2], f[3]};
}

// Paced, the changes are gathered at every visit, so that a frame composes
// the few cells drawn since the last one and not the rectangle around them
// all; unpaced, the board changes all over between two frames anyway.
void WebMachine::visit() {
  noteBoard();
  if (pace_.pacer.speed != kUnlimitedSpeed) TakeChanges(presenter_, state);
  if (onlyWaited()) {
    sleepUntilKey();
  } else {
    double now = quolbrin_page_now();
    for (PaceStep step = PaceVisit(pace_, state.schedule.polls, now); step != PaceStep::Run;
         step = PaceVisit(pace_, state.schedule.polls, now)) {
      if (step == PaceStep::WaitForFrame) {
        waitForFrame();
      } else {
        yieldToBrowser();
      }
      // A break, hold or end typed meanwhile acts at once.
      if (state.input.breakPending || state.input.holdPending || state.input.endRequested || stopKeyWaiting()) break;
      now = quolbrin_page_now();
    }
  }
  nextVisit_ = state.schedule.polls + pace_.pollsPerVisit;
}

void WebMachine::waitForFrame() {
  const double now = quolbrin_page_now();
  if (framePending(now)) present(now);
  quolbrin_page_wait_frame();
  PaceResumed(pace_, quolbrin_page_now());
}

// Nothing to run for until a key comes: the page sleeps, with no frames,
// until one does or the blinking text turns. The pace starts again
// afterwards, so that the wait is not made up for.
void WebMachine::sleepUntilKey() {
  double now = quolbrin_page_now();
  if (framePending(now)) present(now);
  quolbrin_page_wait_key(static_cast<double>(WaitUntilBlinkTurns(state, BlinkMilliseconds(now), kLongestKeyWait)));
  now = quolbrin_page_now();
  if (framePending(now)) present(now);
  PaceResumed(pace_, now);
  RestartPace(pace_.pacer, state.schedule.polls, now);
}

void WebMachine::yieldToBrowser() {
  const double now = quolbrin_page_now();
  if (quolbrin_page_frame_due() && framePending(now)) present(now);
  quolbrin_page_yield();
  PaceResumed(pace_, quolbrin_page_now());
}

bool WebMachine::framePending(double now) {
  return FramePending(presenter_, state, BlinkMilliseconds(now)) ||
         (program().loaded() && program().randomDraws() != presentedDraws_);
}

// Only the tiles that look different go onto the canvas.
void WebMachine::present(double now) {
  int count = 0;
  for (const ScreenRect& area : ComposeFrame(presenter_, state, BlinkMilliseconds(now)).changed) {
    ToCanvas(presenter_.frame.data(), canvas_.data(), area);
    std::int32_t* r = &rects_[static_cast<std::size_t>(4 * count++)];
    r[0] = area.left;
    r[1] = area.top;
    r[2] = area.right - area.left + 1;
    r[3] = area.bottom - area.top + 1;
  }
  quolbrin_page_present(canvas_.data(), static_cast<double>(state.schedule.polls), rects_.data(), count);
  if (program().loaded()) presentedDraws_ = program().randomDraws();
  OfferPageRecordingFrame(state, presenter_.shownBlink, now);
}

void WebMachine::setSpeed(std::uint64_t speed) {
  SetPace(pace_, speed, state.schedule.polls, quolbrin_page_now());
  speed_ = speed;
  nextVisit_ = state.schedule.polls + pace_.pollsPerVisit;
  scheduleNextLook();
  quolbrin_page_speed(SpeedText(speed).c_str());
}

bool WebMachine::keyDown(const PageKey& key, bool repeat) {
  switch (key.kind) {
    case PageKey::Kind::Faster: setSpeed(FasterSpeed(speed_)); return true;
    case PageKey::Kind::Slower: setSpeed(SlowerSpeed(speed_)); return true;
    case PageKey::Kind::Break: typeBreak(); return true;
    case PageKey::Kind::Pause:
      if (!repeat) typePause();
      return true;
    case PageKey::Kind::Fullscreen:
    case PageKey::Kind::Screenshot:
    case PageKey::Kind::Record: return false;  // the page's own
    case PageKey::Kind::Ignored:
    case PageKey::Kind::Modifier:
    case PageKey::Kind::Type: break;
  }
  if (state.input.holdPending && !state.input.holdReleased) {
    // Whatever key ends the hold is consumed, also one that types nothing.
    if (repeat || key.kind == PageKey::Kind::Modifier) return key.kind == PageKey::Kind::Type;
    typeKey(KeyString{});
    return true;
  }
  if (key.kind != PageKey::Kind::Type) return false;
  typeKey(key.key);
  return true;
}

const std::uint32_t* WebMachine::screenshot() {
  screenshot_.resize(canvas_.size());
  ComposeCanvas(state, BlinkPhase::Shown, screenshot_.data());
  return screenshot_.data();
}

void WebMachine::showEnd(ProgramEnd::Reason how) {
  // The status line as the run ended, however soon after its last look: a
  // fast run can end a quarter of a second before the next one was due.
  const bool settled = observer().settled || KnownFate(observer().fate).fate == Fate::Settled;
  if (settled != shownSettled_) {
    shownSettled_ = settled;
    quolbrin_page_settled(settled ? 1 : 0);
  }
  shownBoard_ = BoardStatus(observer(), program(), state.schedule.polls);
  quolbrin_page_board(shownBoard_.c_str());
  ComposeCanvas(state, BlinkPhase::Shown, canvas_.data());
  const bool blinking = TextBlinks(state);
  if (blinking) {
    hidden_.resize(canvas_.size());
    ComposeCanvas(state, BlinkPhase::Hidden, hidden_.data());
  }
  const PageEnd end = how == ProgramEnd::Reason::Break        ? PageEnd::Break
                      : how == ProgramEnd::Reason::PoweredOff ? PageEnd::PoweredOff
                                                              : PageEnd::Ended;
  quolbrin_page_ended(static_cast<int>(end), canvas_.data(), blinking ? hidden_.data() : nullptr,
                      static_cast<double>(state.schedule.polls));
}

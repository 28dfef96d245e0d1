#include <algorithm>

#include "host/window/window_clock.h"
#include "host/window/window_machine.h"
#include "host/window/window_pace.h"
#include "services/system/local_time.h"

namespace {

// The longest sleep. Inputs and signals end a wait; this only bounds what a
// lost wake would cost.
constexpr std::int64_t kLongestWait = 1000 * kMillisecond;

}  // namespace

void SetPaceSpeed(WindowPace& pace, std::uint64_t speed) {
  pace.pacer.speed = speed;
  pace.pollsPerVisit = PollsPerVisit(speed);
}

WindowMachine::WindowMachine(MachineSettings settings, WindowLink& link)
    : ScriptedMachine(std::move(settings)), link_(link) {
  inputs_.reserve(64);
  SetPaceSpeed(pace_, speed_);
  startFrames(60);
  restartPace();
  scheduleNextLook();
}

void WindowMachine::startFrames(int refreshRate) {
  frames_.interval = kSecond / refreshRate;
  frames_.next = 0;
  restartPace();
}

// While paced, every pollsPerVisit polls.
std::uint64_t WindowMachine::nextVisitPoll() const {
  return speed_ == kUnlimitedSpeed ? UINT64_MAX : state.schedule.polls + pace_.pollsPerVisit;
}

void WindowMachine::changeSpeed(std::uint64_t speed) { setSpeed(speed); }

void WindowMachine::polled() {
  tellWindow();
  if (observer().settled != title_.settled) noteSettled();
  if (speed_ == kUnlimitedSpeed) {
    visit(Now());
  } else if (onlyWaited()) {
    idle();
  } else {
    pace(Now());
  }
}

// Unpaced, the polls come too fast to be looked at one by one: the visits
// every kServiceInterval steps tell the waiting instead.
void WindowMachine::visited() {
  if (speed_ == kUnlimitedSpeed && onlyWaited()) {
    idle();
  } else {
    visit(Now());
  }
}

void WindowMachine::waitInHold() {
  takeInput();
  tellWindow();
  if (holdOver() || typeScriptKeyInHold()) return;
  waitForInput();
}

TimeOfDay WindowMachine::localTime() { return LocalTimeOfDay(); }

void WindowMachine::tellWindow() {
  link_.tell(state.input.holdPending && !state.input.holdReleased,
             state.input.endRequested || state.input.breakPending || stopKeyWaiting());
}

void WindowMachine::idle() { waitForInput(); }

// Sleeps until an input comes or the blinking text turns, then takes the
// inputs in. The pace starts again afterwards, so that the wait is not made
// up for.
void WindowMachine::waitForInput() {
  std::int64_t now = Now();
  if (framePending(now) || title_.changed) snapshot(now);
  const std::uint64_t timeout = WaitUntilBlinkTurns(state, BlinkMilliseconds(now), kLongestWait / kMillisecond);
  link_.waitUntil(now + static_cast<std::int64_t>(timeout) * kMillisecond);
  takeInput();
  now = Now();
  if (framePending(now) || title_.changed) snapshot(now);
  restartPace();
}

// A poll due before the next frame is made at once: the frame shows it
// just as it would have, and the program wakes once a frame, not once a
// poll, which at the default pace was most of what the window cost.
void WindowMachine::pace(std::int64_t now) {
  const std::int64_t due =
      now + static_cast<std::int64_t>(PaceSleep(pace_.pacer, state.schedule.polls, Milliseconds(now)) * kMillisecond);
  for (;;) {
    visit(now);
    // A break, pause or end typed during the wait acts at once.
    if (now >= due || due < frames_.next || state.input.breakPending || state.input.holdPending ||
        state.input.endRequested || stopKeyWaiting())
      break;
    sleepUntil(framePending(now) ? std::min(due, frames_.next) : due);
    now = Now();
  }
}

void WindowMachine::restartPace() { RestartPace(pace_.pacer, state.schedule.polls, Milliseconds(Now())); }

// Paced, the changes are gathered at every visit, so that a frame redraws
// the few cells drawn since the last one and not the rectangle around them
// all. Unpaced, the visits come too often for that, and the board changes
// all over between two frames anyway.
void WindowMachine::visit(std::int64_t now) {
  noteBoard(now);
  if (speed_ != kUnlimitedSpeed) link_.back().damage.add(TakeChangedArea(state));
  if (link_.inputWaiting()) takeInput();
  link_.parkIfHalted();
  if (frameDue(now) || title_.changed) snapshot(now);
}

void WindowMachine::sleepUntil(std::int64_t deadline) {
  const std::int64_t now = Now();
  if (deadline <= now) return;
  link_.waitUntil(std::min(deadline, now + kLongestWait));
}

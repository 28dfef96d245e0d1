#include "host/window/sdl_pacing.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "host/window/sdl_clock.h"
#include "host/window/sdl_machine.h"
#include "host/window/sdl_picture.h"
#include "host/window/sdl_recording.h"
#include "services/system/local_time.h"
#include "services/system/signals.h"

namespace {

// How often the events are taken in while the program runs: the break keys
// act within this, also at full speed.
constexpr std::int64_t kEventInterval = 2 * kMillisecond;
// The longest sleep: a signal does not wake SDL's wait for events, and is
// seen at the next wake-up.
constexpr std::int64_t kLongestWait = 100 * kMillisecond;

}  // namespace

void SetPaceSpeed(WindowPace& pace, std::uint64_t speed) {
  pace.pacer.speed = speed;
  pace.pollsPerVisit = PollsPerVisit(speed);
}

// While paced, every pollsPerVisit polls.
std::uint64_t SdlMachine::nextVisitPoll() const {
  return speed_ == kUnlimitedSpeed ? UINT64_MAX : state.schedule.polls + pace_.pollsPerVisit;
}

void SdlMachine::polled() {
  if (observer().settled != recording_.settled) noteSettled();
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
void SdlMachine::service() {
  DeliverSignals(*this);
  if (speed_ == kUnlimitedSpeed && onlyWaited()) {
    idle();
  } else {
    visit(Now());
  }
}

void SdlMachine::waitForKey() {
  DeliverSignals(*this);
  takeEvents();
  if (holdOver() || typeScriptKeyInHold()) return;
  waitForEvent();
}

TimeOfDay SdlMachine::localTime() { return LocalTimeOfDay(); }

void SdlMachine::idle() {
  waitForEvent();
  DeliverSignals(*this);
}

// Sleeps until an event comes or the blinking text turns, then takes the
// events in. The pace starts again afterwards, so that the wait is not made
// up for.
void SdlMachine::waitForEvent() {
  std::int64_t now = Now();
  if (FramePending(picture_, state, now)) present(now);
  const std::uint64_t timeout = WaitUntilBlinkTurns(state, BlinkMilliseconds(now), kLongestWait / kMillisecond);
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout))) handleEvent(event);
  takeEvents();
  now = Now();
  if (FramePending(picture_, state, now)) present(now);
  restartPace();
}

// A poll due before the next frame is made at once: the frame shows it
// just as it would have, and the program wakes once a frame, not once a
// poll, which at the default pace was most of what the window cost.
void SdlMachine::pace(std::int64_t now) {
  const std::int64_t due =
      now + static_cast<std::int64_t>(PaceSleep(pace_.pacer, state.schedule.polls, Milliseconds(now)) * kMillisecond);
  for (;;) {
    visit(now);
    // A break, pause or end typed during the wait acts at once.
    if (now >= due || due < picture_.nextFrame || state.input.breakPending || state.input.holdPending ||
        state.input.endRequested || stopKeyWaiting())
      break;
    sleepUntil(FramePending(picture_, state, now) ? std::min(due, picture_.nextFrame) : due);
    now = Now();
  }
}

void SdlMachine::restartPace() { RestartPace(pace_.pacer, state.schedule.polls, Milliseconds(Now())); }

// Paced, the changes are gathered at every visit, so that a frame redraws
// the few cells drawn since the last one and not the rectangle around them
// all. Unpaced, the visits come too often for that, and the board changes
// all over between two frames anyway.
void SdlMachine::visit(std::int64_t now) {
  DeliverSignals(*this);
  noteBoard(now);
  if (speed_ != kUnlimitedSpeed) TakeChanges(picture_.presenter, state);
  if (now >= pace_.nextEvents) takeEvents();
  if (FrameDue(picture_, state, now)) present(now);
}

void SdlMachine::takeEvents() {
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handleEvent(event);
  pace_.nextEvents = Now() + kEventInterval;
}

void SdlMachine::sleepUntil(std::int64_t deadline) {
  const std::int64_t left = std::min(deadline - Now(), kLongestWait);
  if (left <= 0) return;
  if (left >= kMillisecond) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(left / kMillisecond))) {
      handleEvent(event);
      takeEvents();
    }
  } else {
    std::this_thread::sleep_for(std::chrono::nanoseconds(left));
  }
}

#include "host/headless_machine.h"

#include <ctime>
#include <sys/time.h>

#include "host/signals.h"
#include "screen/failure.h"

HeadlessMachine::HeadlessMachine(HeadlessSettings settings)
    : Machine(settings.sixteenColour), script_{std::move(settings.keys), settings.polls, 0}, clock_(settings.clock) {
  TypeDueKeys(script_, state, 0);
  state.pollAttention = NextScriptPoll(script_);
}

void HeadlessMachine::restart(HeadlessSettings settings) {
  // Copied over the state in place: its pages keep their memory.
  static const MachineState kSixteenColour(true), kEightColour(false);
  state = settings.sixteenColour ? kSixteenColour : kEightColour;
  script_ = ScriptPlayer{std::move(settings.keys), settings.polls, 0};
  clock_ = settings.clock;
  idle_ = IdleWatch{};
  waitedOut_ = false;
  TypeDueKeys(script_, state, 0);
  state.pollAttention = NextScriptPoll(script_);
}

void HeadlessMachine::keyboardPolled() {
  if (PastPollLimit(script_, state)) {
    --state.polls;  // that poll was never answered
    throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
  }
  TypeDueKeys(script_, state, state.polls - 1);
  state.pollAttention = NextScriptPoll(script_);
}

void HeadlessMachine::service() {
  DeliverSignals(state);
  // A visit comes every kServiceInterval steps, so a wait is seen within
  // two visits; a break, hold or end typed meanwhile acts first.
  if (state.breakPending || state.holdPending || state.endRequested) return;
  if (!script_.polls && idle_.waiting(state, script_)) powerOffWaiting();
}

void HeadlessMachine::waitForKey() {
  DeliverSignals(state);
  if (state.holdReleased || state.breakPending || state.endRequested) return;
  // Nothing else can ever come: the machine powers off instead of hanging.
  if (!KeysLeft(script_)) powerOffWaiting();
  TypeNextKey(script_, state);
  state.pollAttention = NextScriptPoll(script_);
}

void HeadlessMachine::powerOffWaiting() {
  waitedOut_ = true;
  throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
}

TimeOfDay HeadlessMachine::timeOfDay() { return clock_ ? *clock_ : RealTimeOfDay(); }

TimeOfDay RealTimeOfDay() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 10000)};
}

#include "host/native/headless_machine.h"

#include <ctime>
#include <sys/time.h>

#include "host/native/signals.h"
#include "screen/failure.h"

HeadlessMachine::HeadlessMachine(HeadlessSettings settings)
    : Machine(settings.sixteenColour), script_{std::move(settings.keys), settings.polls, 0}, clock_(settings.clock) {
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

void HeadlessMachine::service() { DeliverSignals(state); }

void HeadlessMachine::waitForKey() {
  DeliverSignals(state);
  if (state.holdReleased || state.breakPending || state.endRequested) return;
  // Nothing else can ever come: the machine powers off instead of hanging.
  if (!KeysLeft(script_)) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
  TypeNextKey(script_, state);
  state.pollAttention = NextScriptPoll(script_);
}

TimeOfDay HeadlessMachine::timeOfDay() { return clock_ ? *clock_ : RealTimeOfDay(); }

TimeOfDay RealTimeOfDay() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 10000)};
}

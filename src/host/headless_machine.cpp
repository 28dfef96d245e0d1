#include "host/headless_machine.h"

#include <ctime>
#include <sys/time.h>

#include "host/signals.h"
#include "screen/failure.h"

HeadlessMachine::HeadlessMachine(HeadlessSettings settings)
    : Machine(settings.sixteenColour), settings_(std::move(settings)) {
  typeDue(0);
  aim();
}

void HeadlessMachine::typeNext() {
  const ScriptKey& k = settings_.keys[next_++];
  switch (k.kind) {
    case ScriptKey::Kind::Key: TypeKey(state, k.key); break;
    case ScriptKey::Kind::Break: TypeBreak(state); break;
    case ScriptKey::Kind::Pause: TypePause(state); break;
  }
}

void HeadlessMachine::typeDue(std::uint64_t polls) {
  while (next_ < settings_.keys.size() && settings_.keys[next_].at <= polls) {
    const bool pause = settings_.keys[next_].kind == ScriptKey::Kind::Pause;
    typeNext();
    if (pause) break;
  }
}

namespace {
// The poll after `polls` polls. A count of 2^64 - 1 is never reached, and
// must not wrap round to an attention that every poll would meet.
std::uint64_t PollAfter(std::uint64_t polls) { return polls == UINT64_MAX ? UINT64_MAX : polls + 1; }
}  // namespace

// The poll at which something happens next: a key falls due after its count
// of polls, the power goes off after the last poll answered.
void HeadlessMachine::aim() {
  std::uint64_t at = UINT64_MAX;
  if (next_ < settings_.keys.size()) at = PollAfter(settings_.keys[next_].at);
  if (settings_.polls && PollAfter(*settings_.polls) < at) at = PollAfter(*settings_.polls);
  state.pollAttention = at;
}

void HeadlessMachine::keyboardPolled() {
  if (settings_.polls && state.polls > *settings_.polls) {
    --state.polls;  // that poll was never answered
    throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
  }
  typeDue(state.polls - 1);
  aim();
}

void HeadlessMachine::service() { DeliverSignals(state); }

void HeadlessMachine::waitForKey() {
  DeliverSignals(state);
  if (state.holdReleased || state.breakPending || state.endRequested) return;
  // Nothing else can ever come: the machine powers off instead of hanging.
  if (next_ >= settings_.keys.size()) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
  typeNext();
  aim();
}

TimeOfDay HeadlessMachine::timeOfDay() { return settings_.clock ? *settings_.clock : RealTimeOfDay(); }

TimeOfDay RealTimeOfDay() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 10000)};
}

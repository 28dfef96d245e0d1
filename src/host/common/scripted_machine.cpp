#include "host/common/scripted_machine.h"

#include "screen/failure.h"

ScriptedMachine::ScriptedMachine(MachineSettings settings)
    : Machine(settings.sixteenColour),
      speed_(settings.speed),
      script_{std::move(settings.keys), settings.polls, 0},
      clock_(settings.clock) {
  observer_.settings = settings.observe;
  observeAt_ = NextObservePoll(observer_, 0);
  TypeDueKeys(script_, state, 0);
  const std::uint64_t script = NextScriptPoll(script_);
  state.schedule.pollAttention = observeAt_ < script ? observeAt_ : script;
}

void ScriptedMachine::powerOnAgain(MachineSettings settings) {
  // Copied over the state in place: its pages keep their memory.
  static const MachineState kSixteenColour(true), kEightColour(false);
  state = settings.sixteenColour ? kSixteenColour : kEightColour;
  speed_ = settings.speed;
  script_ = ScriptPlayer{std::move(settings.keys), settings.polls, 0};
  clock_ = settings.clock;
  idle_ = IdleWatch{};
  observer_ = RunObserver{};
  observer_.settings = settings.observe;
  observeAt_ = NextObservePoll(observer_, 0);
  TypeDueKeys(script_, state, 0);
  const std::uint64_t script = NextScriptPoll(script_);
  state.schedule.pollAttention = observeAt_ < script ? observeAt_ : script;
}

void ScriptedMachine::keyboardPolled() {
  if (PastPollLimit(script_, state)) {
    --state.schedule.polls;  // that poll was never answered
    throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
  }
  if (state.schedule.polls >= observeAt_) {
    const bool powerOff = ObservePoll(observer_, state);
    observeAt_ = NextObservePoll(observer_, state.schedule.polls);
    if (powerOff) {
      --state.schedule.polls;  // that poll was never answered
      throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
    }
  }
  TypeDueKeys(script_, state, state.schedule.polls - 1);
  polled();
  scheduleNextLook();
}

TimeOfDay ScriptedMachine::timeOfDay() { return clock_ ? *clock_ : localTime(); }

void ScriptedMachine::scheduleNextLook() {
  const std::uint64_t script = NextScriptPoll(script_), visit = nextVisitPoll();
  const std::uint64_t first = visit < script ? visit : script;
  state.schedule.pollAttention = observeAt_ < first ? observeAt_ : first;
}

bool ScriptedMachine::typeScriptKeyInHold() {
  if (!KeysLeft(script_)) return false;
  TypeNextKey(script_, state);
  scheduleNextLook();
  return true;
}

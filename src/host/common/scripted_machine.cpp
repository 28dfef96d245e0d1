/*
 * Drives a machine from a key script and a poll limit by keeping pollAttention at the next poll
 * that needs work. keyboardPolled does that work and then schedules the next look; typing a key
 * during a hold moves the script on too, so it reschedules as well.
 */
#include "host/common/scripted_machine.h"

#include "screen/failure.h"

ScriptedMachine::ScriptedMachine(MachineSettings settings)
    : Machine(settings.sixteenColour),
      speed_(settings.speed),
      script_{std::move(settings.keys), settings.polls, 0},
      clock_(settings.clock) {
  TypeDueKeys(script_, state, 0);
  // The host's visits are left out here: a virtual call from this constructor would not reach the
  // derived class.
  state.schedule.pollAttention = NextScriptPoll(script_);
}

void ScriptedMachine::powerOnAgain(MachineSettings settings) {
  // Copied over the state in place: its pages keep their memory.
  static const MachineState kSixteenColour(true), kEightColour(false);
  state = settings.sixteenColour ? kSixteenColour : kEightColour;
  speed_ = settings.speed;
  script_ = ScriptPlayer{std::move(settings.keys), settings.polls, 0};
  clock_ = settings.clock;
  idle_ = IdleWatch{};
  TypeDueKeys(script_, state, 0);
  state.schedule.pollAttention = NextScriptPoll(script_);
}

void ScriptedMachine::keyboardPolled() {
  if (PastPollLimit(script_, state)) {
    --state.schedule.polls;  // that poll was never answered
    throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
  }
  // schedule.polls already counts the poll being answered, so a key due after 5 polls is typed
  // during the sixth.
  TypeDueKeys(script_, state, state.schedule.polls - 1);
  polled();
  scheduleNextLook();
}

TimeOfDay ScriptedMachine::timeOfDay() { return clock_ ? *clock_ : localTime(); }

void ScriptedMachine::scheduleNextLook() {
  const std::uint64_t script = NextScriptPoll(script_), visit = nextVisitPoll();
  state.schedule.pollAttention = visit < script ? visit : script;
}

bool ScriptedMachine::typeScriptKeyInHold() {
  if (!KeysLeft(script_)) return false;
  TypeNextKey(script_, state);
  scheduleNextLook();
  return true;
}

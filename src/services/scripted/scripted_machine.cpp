/*
 * Plays a run from one script that live keys and signals join as it goes. Powering on loads the
 * script and resets the run's state; then each poll looked at may end the run, feeds the observer,
 * types what is due and lets the host act, in that order. Whatever alters the script or a due
 * point is followed by scheduleNextLook, which picks the next poll to stop at. A power-off leaves
 * by throwing ProgramEnd.
 */
#include "services/scripted/scripted_machine.h"

#include "app/main_flow.h"
#include "screen/failure.h"
#include "services/system/signals.h"

ScriptedMachine::ScriptedMachine(MachineSettings settings) : Machine(settings.sixteenColour) {
  powerOn(std::move(settings));
}

void ScriptedMachine::powerOnAgain(MachineSettings settings) {
  // Copied over the state in place: its pages keep their memory.
  static const MachineState kSixteenColour(true), kEightColour(false);
  state = settings.sixteenColour ? kSixteenColour : kEightColour;
  powerOn(std::move(settings));
}

void ScriptedMachine::powerOn(MachineSettings settings) {
  speed_ = liveSpeed_ = settings.speed;
  script_ = ScriptPlayer{std::move(settings.keys), settings.polls, 0};
  clock_ = settings.clock;
  idle_ = IdleWatch{};
  seenClock_.reset();
  poweredOffAt_.reset();
  fastUntil_.reset();
  if (settings.fastUntil && *settings.fastUntil > 0) {
    fastUntil_ = settings.fastUntil;
    // Set directly: during construction a call to the virtual changeSpeed would not reach a host's
    // override.
    speed_ = kUnlimitedSpeed;
  }
  observer_ = RunObserver{};
  observer_.settings = settings.observe;
  observeAt_ = NextObservePoll(observer_, 0);
  // The off keys must be gone before typing starts, and the limit lowered before scheduleNextLook
  // reads it.
  FoldPowerOff(script_);
  TypeDueKeys(script_, state, 0);
  scheduleNextLook();
}

void ScriptedMachine::keyboardPolled() {
  if (PastPollLimit(script_, state)) powerOffAtThisPoll();
  if (state.schedule.polls >= observeAt_) {
    const bool powerOff = ObservePoll(observer_, state, program_);
    observeAt_ = NextObservePoll(observer_, state.schedule.polls);
    if (powerOff) powerOffAtThisPoll();
  }
  // The count already includes the poll being made: at poll 6, keys due after 5 polls are typed.
  TypeDueKeys(script_, state, state.schedule.polls - 1);
  if (fastUntil_ && state.schedule.polls >= *fastUntil_) {
    // Cleared first, or scheduleNextLook would keep choosing this point, already past.
    fastUntil_.reset();
    changeSpeed(liveSpeed_);
  }
  polled();
  // A host's wait at its poll ends at a signal: typed at the next poll.
  takeSignals();
  scheduleNextLook();
}

void ScriptedMachine::service() {
  takeSignals();
  visited();
  takeSignals();
}

void ScriptedMachine::waitForKey() {
  // In a hold a signal's key is typed at once (typeScriptKeyInHold).
  takeSignals();
  waitInHold();
}

void ScriptedMachine::takeSignals() {
  if (interruptSignalled) {
    // Cleared before typing, so that a signal arriving meanwhile sets it again and is not lost.
    interruptSignalled = 0;
    typeBreak();
  }
  // Once: the end, like a key, is typed and recorded once.
  if (endSignalled) {
    endSignalled = 0;
    requestEnd();
  }
}

void ScriptedMachine::powerOffAtThisPoll() {
  // With a limit of 100, poll 101 lands here and the record says 100.
  --state.schedule.polls;  // that poll was never answered
  poweredOffAt_ = state.schedule.polls;
  throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
}

TimeOfDay ScriptedMachine::timeOfDay() {
  const TimeOfDay now = clock_ ? *clock_ : localTime();
  if (!seenClock_) seenClock_ = now;
  return now;
}

KeyRecord ScriptedMachine::record() const {
  return KeyRecord{seenClock_ ? seenClock_ : clock_, script_.keys.data(), script_.next, poweredOffAt_,
                   state.sixteenColour};
}

void ScriptedMachine::typeLive(ScriptKey::Kind kind, KeyString key) {
  const std::uint64_t polls = state.schedule.polls;
  // A key that comes at count 5 is stamped 5 and so typed during poll 6.
  InsertKey(script_, ScriptKey{kind, key, polls == 0 ? 1 : polls});
  scheduleNextLook();
}

bool ScriptedMachine::stopKeyWaiting() {
  takeSignals();
  if (!KeysLeft(script_)) return false;
  const ScriptKey& next = script_.keys[script_.next];
  return next.at <= state.schedule.polls && next.kind != ScriptKey::Kind::Key;
}

void ScriptedMachine::scheduleNextLook() {
  const std::uint64_t script = NextScriptPoll(script_), visit = nextVisitPoll();
  std::uint64_t next = visit < script ? visit : script;
  if (observeAt_ < next) next = observeAt_;
  if (fastUntil_ && *fastUntil_ < next) next = *fastUntil_;
  state.schedule.pollAttention = next;
}

bool ScriptedMachine::typeScriptKeyInHold() {
  if (!KeysLeft(script_)) return false;
  TypeNextKey(script_, state);
  scheduleNextLook();
  return true;
}

int RunObserved(ScriptedMachine& on, Program& program, ProgramEnd::Reason* how) {
  on.watch(ProgramView(program));
  return RunProgram(program, how);
}

int RunObserved(ScriptedMachine& on, ProgramEnd::Reason* how) {
  Program program(on);
  const int status = RunObserved(on, program, how);
  on.watch(ProgramView());
  return status;
}

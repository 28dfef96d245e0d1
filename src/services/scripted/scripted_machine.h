#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "app/program.h"
#include "screen/failure.h"
#include "screen/machine.h"
#include "services/keys/key_record.h"
#include "services/keys/key_script.h"
#include "services/observe/run_observer.h"
#include "services/pace/speed.h"
#include "services/scripted/idle_watch.h"
#include "services/scripted/script_player.h"

// What every machine is given, whichever host it runs in.
struct MachineSettings {
  bool sixteenColour = true;
  std::optional<TimeOfDay> clock;  // standing still; the host's local time if empty
  std::vector<ScriptKey> keys;
  std::optional<std::uint64_t> polls;   // powers off at the poll after these
  std::uint64_t speed = kDefaultSpeed;  // polls per second, or kUnlimitedSpeed; unpaced hosts ignore it
  ObserveSettings observe = {};         // the settled check, the trace, a headless recording's frames
  // Until this many polls are made the run goes as fast as it can, then at
  // `speed`: a replay that reaches its point quickly and goes on live.
  std::optional<std::uint64_t> fastUntil = std::nullopt;
};

// A machine whose keyboard a --keys script types and whose power a --polls
// limit turns off: the loop that every front end shares. It answers the
// program's four calls itself and hands the host only its own share (see
// front_end.h): what it does at a poll, at a visit and in a hold, and where
// the local time comes from. The signals that break or end the run are
// taken in here, at the visits, the polls looked at and the holds, so that
// no host has to.
//
// The hosts' own keys go through the script too: each is put among the keys
// still to type with the count of polls made when it came, so that it reaches
// the program exactly as that key of a script would, and a replay of the
// record types every key at the same poll. The keys typed so far are the
// record of the run.
class ScriptedMachine : public Machine {
 public:
  // Powers off at the poll after the limit (that poll is not answered);
  // otherwise observes the board when due (and powers off if that asks it),
  // types the keys now due, lets the host have the poll, and schedules the
  // next look.
  void keyboardPolled() final;
  // Every kServiceInterval steps: the signals, then the host's visit.
  void service() final;
  // The program holds: the signals, then the host's wait.
  void waitForKey() final;
  // The clock given, or the host's local time.
  TimeOfDay timeOfDay() final;

  // The host's typing, as the program is to see it: a key of its keyboard
  // (empty: a key that types nothing, which only ends a hold), its break and
  // pause keys, and its close button or end signal. Each is typed at the
  // next poll, or at once in a hold, and kept in the record. Counts made
  // before the first poll are taken as 1, since a script's keys of count 0
  // are typed before the program starts.
  void typeKey(KeyString key) { typeLive(ScriptKey::Kind::Key, key); }
  void typeBreak() { typeLive(ScriptKey::Kind::Break, {}); }
  void typePause() { typeLive(ScriptKey::Kind::Pause, {}); }
  void requestEnd() { typeLive(ScriptKey::Kind::End, {}); }

  // What the program has seen so far: the clock it read (or was given), the
  // keys typed, and the poll limit if the power went off at it. Valid until
  // the next key comes.
  KeyRecord record() const;
  // What the run's observing has found so far (ObservePoll).
  const RunObserver& observer() const { return observer_; }
  // The run has ended: the last frame and trace row (FinishObserving).
  void finishObserving() { FinishObserving(observer_, state, program_); }
  // What the observers read of the program that runs on the machine: handed
  // over by the run (RunObserved), empty before and after it.
  void watch(ProgramView program) { program_ = program; }
  const ProgramView& program() const { return program_; }

 protected:
  explicit ScriptedMachine(MachineSettings settings);

  // The host's share of a poll that keyboardPolled() answers.
  virtual void polled() {}
  // The host's share of a visit: its events, its pace, its waits.
  virtual void visited() = 0;
  // The host's share of a hold: return once holdOver(), a key of the script
  // typed (typeScriptKeyInHold) or a wait for the host's next event.
  virtual void waitInHold() = 0;
  // The poll at which the host wants to look in next; UINT64_MAX: never.
  virtual std::uint64_t nextVisitPoll() const { return UINT64_MAX; }
  // The run reached the fastUntil point and goes on at `speed` (a paced
  // host paces anew from here).
  virtual void changeSpeed(std::uint64_t speed) { speed_ = speed; }
  virtual TimeOfDay localTime() = 0;

  // Sets the poll at which keyboardPolled() comes next: the script's next
  // key, the power-off, the observer's next look or the host's visit,
  // whichever is first.
  void scheduleNextLook();
  // During a hold the polls stand still, so the script's keys go on at
  // once: types the next one and returns true; false when none is left.
  bool typeScriptKeyInHold();
  bool scriptKeysLeft() const { return KeysLeft(script_); }
  // A --polls limit is set, which ends any wait by itself.
  bool pollLimitSet() const { return script_.polls.has_value(); }
  // The machine as the constructor leaves it with `settings`, reusing the
  // memory of its pages.
  void powerOnAgain(MachineSettings settings);
  // A break, pause or end is to be typed at the next poll, a signal's
  // among them: a host's wait for the pace ends early, so that it acts at
  // once.
  bool stopKeyWaiting();
  // The hold is released, or a break or the end makes it moot.
  bool holdOver() const { return state.input.holdReleased || state.input.breakPending || state.input.endRequested; }
  // The program has only waited for a key since the last look (IdleWatch).
  bool onlyWaited() { return idle_.waiting(state, program_, script_); }
  void lookAgainLater() { idle_.look(state, program_); }

  std::uint64_t speed_;

 private:
  // The constructor's and powerOnAgain's share: every member but the state
  // set from `settings`, the keys due at once typed.
  void powerOn(MachineSettings settings);
  // The power goes off at the poll being made: the run ends with the polls
  // answered before it, as the record keeps them.
  [[noreturn]] void powerOffAtThisPoll();
  void typeLive(ScriptKey::Kind kind, KeyString key);
  // Types the signals received as the break key or the end, each once, so
  // that the record keeps them. A volatile load each while none came.
  void takeSignals();

  ScriptPlayer script_;
  ProgramView program_;
  RunObserver observer_;
  std::uint64_t observeAt_ = UINT64_MAX;  // NextObservePoll's answer
  std::optional<TimeOfDay> clock_;
  IdleWatch idle_;
  std::optional<TimeOfDay> seenClock_;         // what timeOfDay() first returned
  std::optional<std::uint64_t> poweredOffAt_;  // the polls answered, once the limit ended the run
  std::optional<std::uint64_t> fastUntil_;     // cleared once reached
  std::uint64_t liveSpeed_;                    // the speed after it
};

// Runs `program` afresh on `on` to its end (RunProgram), its view handed to
// the machine's observers first; they keep it, so `program` must outlive
// the machine's observing (finishObserving) or the next run.
int RunObserved(ScriptedMachine& on, Program& program, ProgramEnd::Reason* how = nullptr);
// The same with a program of its own, which is gone when it returns, and
// the observers' view with it.
int RunObserved(ScriptedMachine& on, ProgramEnd::Reason* how = nullptr);

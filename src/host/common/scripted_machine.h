#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "host/common/idle_watch.h"
#include "host/common/key_script.h"
#include "host/common/script_player.h"
#include "host/common/speed.h"
#include "screen/machine.h"

// What every machine is given, whichever host it runs in.
struct MachineSettings {
  bool sixteenColour = true;
  std::optional<TimeOfDay> clock;  // standing still; the host's local time if empty
  std::vector<ScriptKey> keys;
  std::optional<std::uint64_t> polls;   // powers off at the poll after these
  std::uint64_t speed = kDefaultSpeed;  // polls per second, or kUnlimitedSpeed; unpaced hosts ignore it
};

// A machine whose keyboard a --keys script types and whose power a --polls
// limit turns off. The hosts derive from it and keep only their own: what
// they do at a poll, how they wait, where the local time comes from.
class ScriptedMachine : public Machine {
 public:
  // Powers off at the poll after the limit (that poll is not answered);
  // otherwise types the keys now due, lets the host have the poll, and
  // schedules the next look.
  void keyboardPolled() final;
  // The clock given, or the host's local time.
  TimeOfDay timeOfDay() final;

 protected:
  explicit ScriptedMachine(MachineSettings settings);

  // The host's share of a poll that keyboardPolled() answers.
  virtual void polled() {}
  // The poll at which the host wants to look in next; UINT64_MAX: never.
  virtual std::uint64_t nextVisitPoll() const { return UINT64_MAX; }
  virtual TimeOfDay localTime() = 0;

  // Sets the poll at which keyboardPolled() comes next: the script's next
  // key, the power-off, or the host's visit, whichever is first.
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
  // The hold is released, or a break or the end makes it moot.
  bool holdOver() const { return state.input.holdReleased || state.input.breakPending || state.input.endRequested; }
  // The program has only waited for a key since the last look (IdleWatch).
  bool onlyWaited() { return idle_.waiting(state, script_); }
  void lookAgainLater() { idle_.look(state); }

  std::uint64_t speed_;

 private:
  ScriptPlayer script_;
  std::optional<TimeOfDay> clock_;
  IdleWatch idle_;
};

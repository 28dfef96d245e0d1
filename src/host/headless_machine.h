#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "host/idle_watch.h"
#include "host/key_script.h"
#include "host/script_player.h"
#include "screen/machine.h"

struct HeadlessSettings {
  bool sixteenColour = true;
  std::optional<TimeOfDay> clock;  // standing still; the real time if empty
  std::vector<ScriptKey> keys;
  std::optional<std::uint64_t> polls;  // powers off at the poll after these
};

// The machine in memory: keys from a script, the end after a number of
// polls, no window. When the program can only wait for a key (at the title,
// the quit prompt or a hold) and the script has none left, it powers off at
// once, unless a --polls limit is to end the wait (a hold stops the polls,
// so it powers off even then); waitedOut() tells so afterwards.
class HeadlessMachine final : public Machine {
 public:
  explicit HeadlessMachine(HeadlessSettings settings);

  void keyboardPolled() override;
  void service() override;
  void waitForKey() override;
  TimeOfDay timeOfDay() override;

  bool waitedOut() const { return waitedOut_; }

  // Powers the machine on again with new settings, as a new one would start,
  // reusing its memory: for many short runs one after another (fuzzing).
  void restart(HeadlessSettings settings);

 private:
  [[noreturn]] void powerOffWaiting();

  ScriptPlayer script_;
  std::optional<TimeOfDay> clock_;
  IdleWatch idle_;
  bool waitedOut_ = false;
};

// The local time of day, to the hundredth.
TimeOfDay RealTimeOfDay();

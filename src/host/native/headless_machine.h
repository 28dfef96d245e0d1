#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "host/common/key_script.h"
#include "host/common/script_player.h"
#include "screen/machine.h"

struct HeadlessSettings {
  bool sixteenColour = true;
  std::optional<TimeOfDay> clock;  // standing still; the real time if empty
  std::vector<ScriptKey> keys;
  std::optional<std::uint64_t> polls;  // powers off at the poll after these
};

// The machine in memory: keys from a script, the end after a number of
// polls, no window.
class HeadlessMachine final : public Machine {
 public:
  explicit HeadlessMachine(HeadlessSettings settings);

  void keyboardPolled() override;
  void service() override;
  void waitForKey() override;
  TimeOfDay timeOfDay() override;

 private:
  ScriptPlayer script_;
  std::optional<TimeOfDay> clock_;
};

// The local time of day, to the hundredth.
TimeOfDay RealTimeOfDay();

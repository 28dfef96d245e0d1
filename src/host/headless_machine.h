#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "host/key_script.h"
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
  // Types the script's keys up to the first one due after `polls`; a pause
  // key stops the typing, so that the key after it ends the hold.
  void typeDue(std::uint64_t polls);
  void typeNext();
  void aim();

  HeadlessSettings settings_;
  std::size_t next_ = 0;  // the script's next key to type
};

// The local time of day, to the hundredth.
TimeOfDay RealTimeOfDay();

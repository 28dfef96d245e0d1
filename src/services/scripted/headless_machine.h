#pragma once
#include "services/scripted/front_end.h"

// The machine in memory: keys from a script, the end after a number of
// polls, no window, no pace. When the program can only wait for a key (at
// the title, the quit prompt or a hold) and the script has none left, it
// powers off at once, unless a --polls limit is to end the wait (a hold
// stops the polls, so it powers off even then); waitedOut() tells so
// afterwards. The study's runs are this machine too, so that a row is what
// `quolbrin --headless` gives for the row's keys.
class HeadlessMachine final : public ScriptedMachine {
 public:
  explicit HeadlessMachine(MachineSettings settings) : ScriptedMachine(std::move(settings)) {}

  bool waitedOut() const { return waitedOut_; }

  // Powers the machine on again with new settings, as a new one would start,
  // reusing its memory: for many short runs one after another (fuzzing).
  void restart(MachineSettings settings);

 private:
  void visited() override;
  void waitInHold() override;
  TimeOfDay localTime() override;
  [[noreturn]] void powerOffWaiting();

  bool waitedOut_ = false;
};

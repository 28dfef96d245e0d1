#pragma once
#include "host/common/scripted_machine.h"

// The machine in memory: keys from a script, the end after a number of
// polls, no window, no pace. A hold with nothing left to type powers off
// instead of hanging.
class HeadlessMachine final : public ScriptedMachine {
 public:
  explicit HeadlessMachine(MachineSettings settings) : ScriptedMachine(std::move(settings)) {}

  void service() override;
  void waitForKey() override;

 private:
  TimeOfDay localTime() override;
};

#pragma once
#include "host/common/scripted_machine.h"

// The machine in memory: keys from a script, the end after a number of
// polls, no window, no pace. A hold with nothing left to type powers off
// instead of hanging. Not final: the study's runs are this machine with a
// settled check at its polls, so that a row is what `quolbrin --headless`
// gives for the row's keys.
class HeadlessMachine : public ScriptedMachine {
 public:
  explicit HeadlessMachine(MachineSettings settings) : ScriptedMachine(std::move(settings)) {}

  void service() override;
  void waitForKey() override;

 private:
  TimeOfDay localTime() override;
};

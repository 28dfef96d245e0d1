#pragma once
#include "screen/machine.h"

// The computer the program runs on, bound for the run by MachineBinding.
extern Machine* machine;

// Binds `on` as the machine for as long as it lives, and binds back the one
// bound before: the entry point and the tests bind through it, so that no
// run leaves a machine bound that is gone.
struct MachineBinding {
  explicit MachineBinding(Machine& on) : previous(machine) { machine = &on; }
  ~MachineBinding() { machine = previous; }
  MachineBinding(const MachineBinding&) = delete;
  MachineBinding& operator=(const MachineBinding&) = delete;
  Machine* previous;
};

// Takes in the host's events and acts on the break and pause keys: the
// break ends the run, a hold waits for its releasing key, and a host's end
// request ends the run as EndProgram does.
void ServiceMachine();

// Before every step of the program: the break and pause keys take effect.
// Costs a decrement; the machine is visited only every kServiceInterval steps
// or at once after a break or pause key was typed. A service whose common
// path calls nothing may test MachineDue() and call ServiceMachine() itself.
inline bool MachineDue() { return --machine->state.schedule.stepsUntilService <= 0; }
inline void CheckBreakKeys() {
  if (MachineDue()) ServiceMachine();
}

// Switches the graphics display off, shows the function-key labels and the
// text cursor again and ends the program with exit status 0. Never returns.
[[noreturn]] void EndProgram();

// The break key: writes "*Break*" at the cursor and ends as EndProgram does.
[[noreturn]] void BreakProgram();

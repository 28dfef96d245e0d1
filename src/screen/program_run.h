#pragma once
#include "screen/machine.h"

// Takes in the host's events and acts on the break and pause keys: the
// break ends the run, a hold waits for its releasing key, and a host's end
// request ends the run as EndProgram does.
void ServiceMachine(Machine& m);

// Before every step of the program: the break and pause keys take effect.
// Costs a decrement; the machine is visited only every kServiceInterval steps
// or at once after a break or pause key was typed. A service whose common
// path calls nothing may test MachineDue() and call ServiceMachine() itself.
inline bool MachineDue(Machine& m) { return --m.state.schedule.stepsUntilService <= 0; }
inline void CheckBreakKeys(Machine& m) {
  if (MachineDue(m)) ServiceMachine(m);
}

// Switches the graphics display off, shows the function-key labels and the
// text cursor again and ends the program with exit status 0. Never returns.
[[noreturn]] void EndProgram(Machine& m);

// The break key: writes "*Break*" at the cursor and ends as EndProgram does.
[[noreturn]] void BreakProgram(Machine& m);

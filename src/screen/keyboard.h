#pragma once
#include "screen/key_string.h"
#include "screen/machine.h"

// The computer the program runs on, bound by the entry point for the run.
extern Machine* machine;

// Takes in the host's events and acts on the break and pause keys.
void ServiceMachine();

// Before every step of the program: the break and pause keys take effect.
// Costs a decrement; the machine is visited only every kServiceInterval steps
// or at once after a break or pause key was typed. A service whose common
// path calls nothing may test MachineDue() and call ServiceMachine() itself.
inline bool MachineDue() { return --machine->state.stepsUntilService <= 0; }
inline void CheckBreakKeys() {
  if (MachineDue()) ServiceMachine();
}

// Returns the oldest key typed and not yet read, or the empty string at once
// when none is waiting. Each press is returned once.
inline KeyString PollKey() {
  CheckBreakKeys();
  MachineState& s = machine->state;
  if (++s.polls >= s.pollAttention) machine->keyboardPolled();
  return s.keys.empty() ? KeyString{} : s.keys.pop();
}

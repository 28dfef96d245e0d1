#pragma once
#include "screen/key_string.h"
#include "screen/machine.h"

// The computer the program runs on, bound by the entry point for the run.
extern Machine* machine;

// Takes in the host's events and acts on the break and pause keys.
void ServiceMachine();

// Before every step of the program: the break and pause keys take effect.
// Costs a decrement; the machine is visited only every kServiceInterval steps
// or at once after a break or pause key was typed.
inline void CheckBreakKeys() {
  if (--machine->state.schedule.stepsUntilService <= 0) ServiceMachine();
}

// Returns the oldest key typed and not yet read, or the empty string at once
// when none is waiting. Each press is returned once.
inline KeyString PollKey() {
  CheckBreakKeys();
  MachineState& s = machine->state;
  if (++s.schedule.polls >= s.schedule.pollAttention) machine->keyboardPolled();
  return s.input.keys.empty() ? KeyString{} : s.input.keys.pop();
}

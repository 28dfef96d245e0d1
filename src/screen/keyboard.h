#pragma once
#include "screen/key_string.h"
#include "screen/machine.h"
#include "screen/program_run.h"

// Returns the oldest key typed and not yet read, or the empty string at once
// when none is waiting. Each press is returned once.
inline KeyString PollKey(Machine& m) {
  CheckBreakKeys(m);
  MachineState& s = m.state;
  if (++s.schedule.polls >= s.schedule.pollAttention) m.keyboardPolled();
  return s.input.keys.empty() ? KeyString{} : s.input.keys.pop();
}

/*
 * Services the host at intervals and turns its break, hold and end requests into control flow.
 * Every way out passes through EndRun, which resets the display state and throws ProgramEnd, so
 * nothing after such a call runs. Break is tested ahead of hold and end request and wins when
 * several are pending.
 */
#include "screen/program_run.h"

#include "screen/failure.h"
#include "screen/text.h"

namespace {
// The graphics stay in memory: every host's last picture of the run shows
// the screen as it was just before.
[[noreturn]] void EndRun(Machine& m, ProgramEnd::Reason reason) {
  MachineState& s = m.state;
  s.display.graphicsShown = false;
  s.display.functionKeyRowShown = true;
  s.display.cursorShown = true;
  Widen(s.display.changed.pixels, kAllPixels);
  Widen(s.display.changed.cells, kAllCells);
  ++s.display.changes;
  throw ProgramEnd{reason};
}
}  // namespace

void EndProgram(Machine& m) {
  CheckBreakKeys(m);
  EndRun(m, ProgramEnd::Reason::Ended);
}

void BreakProgram(Machine& m) {
  PutText(m, "*Break*", true);
  EndRun(m, ProgramEnd::Reason::Break);
}

void ServiceMachine(Machine& m) {
  MachineState& s = m.state;
  s.schedule.stepsUntilService = kServiceInterval;
  m.service();
  if (s.input.breakPending) BreakProgram(m);
  if (s.input.holdPending) {
    while (!s.input.holdReleased && !s.input.breakPending && !s.input.endRequested) m.waitForKey();
    // A break typed during the hold also leaves the loop, so it is tested again after both hold
    // flags are cleared.
    s.input.holdPending = s.input.holdReleased = false;
    if (s.input.breakPending) BreakProgram(m);
  }
  if (s.input.endRequested) EndRun(m, ProgramEnd::Reason::Ended);
}

#include "screen/end_program.h"

#include "screen/failure.h"
#include "screen/keyboard.h"
#include "screen/text.h"

namespace {
// The graphics stay in memory: what a screenshot of the end shows is the
// screen as it was just before.
[[noreturn]] void EndRun(ProgramEnd::Reason reason) {
  MachineState& s = machine->state;
  s.graphicsShown = false;
  s.functionKeyRowShown = true;
  s.cursorShown = true;
  Widen(s.changed.pixels, kAllPixels);
  Widen(s.changed.cells, kAllCells);
  ++s.changes;
  throw ProgramEnd{reason};
}
}  // namespace

void EndProgram() {
  CheckBreakKeys();
  EndRun(ProgramEnd::Reason::Ended);
}

void BreakProgram() {
  PutText("*Break*", true);
  EndRun(ProgramEnd::Reason::Break);
}

void ServiceMachine() {
  MachineState& s = machine->state;
  s.stepsUntilService = kServiceInterval;
  machine->service();
  if (s.breakPending) BreakProgram();
  if (s.holdPending) {
    while (!s.holdReleased && !s.breakPending && !s.endRequested) machine->waitForKey();
    s.holdPending = s.holdReleased = false;
    if (s.breakPending) BreakProgram();
  }
  if (s.endRequested) EndRun(ProgramEnd::Reason::Ended);
}

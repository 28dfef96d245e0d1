#include "screen/program_run.h"

#include "screen/failure.h"
#include "screen/text.h"

Machine* machine = nullptr;

namespace {
// The graphics stay in memory: every host's last picture of the run shows
// the screen as it was just before.
[[noreturn]] void EndRun(ProgramEnd::Reason reason) {
  MachineState& s = machine->state;
  s.display.graphicsShown = false;
  s.display.functionKeyRowShown = true;
  s.display.cursorShown = true;
  Widen(s.display.changed.pixels, kAllPixels);
  Widen(s.display.changed.cells, kAllCells);
  ++s.display.changes;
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
  s.schedule.stepsUntilService = kServiceInterval;
  machine->service();
  if (s.input.breakPending) BreakProgram();
  if (s.input.holdPending) {
    while (!s.input.holdReleased && !s.input.breakPending && !s.input.endRequested) machine->waitForKey();
    s.input.holdPending = s.input.holdReleased = false;
    if (s.input.breakPending) BreakProgram();
  }
  if (s.input.endRequested) EndRun(ProgramEnd::Reason::Ended);
}

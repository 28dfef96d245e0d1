#include "screen/end_program.h"

#include "screen/failure.h"
#include "screen/keyboard.h"
#include "screen/text.h"

namespace {
// The graphics stay in memory: what a screenshot of the end shows is the
// screen as it was just before.
[[noreturn]] void EndRun(ProgramEnd::Reason reason) {
  MachineState& s = machine->state;
  s.display.graphicsShown = false;
  s.display.functionKeyRowShown = true;
  s.display.cursorShown = true;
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

#include "services/scripted/headless_machine.h"

#include "screen/failure.h"
#include "services/system/local_time.h"

void HeadlessMachine::restart(MachineSettings settings) {
  powerOnAgain(std::move(settings));
  waitedOut_ = false;
}

void HeadlessMachine::visited() {
  // A visit comes every kServiceInterval steps, so a wait is seen within
  // two visits; a break, hold or end typed meanwhile acts first.
  if (state.input.breakPending || state.input.holdPending || state.input.endRequested) return;
  if (!pollLimitSet() && onlyWaited()) powerOffWaiting();
}

void HeadlessMachine::waitInHold() {
  if (holdOver()) return;
  // Nothing else can ever come: the machine powers off instead of hanging.
  if (!typeScriptKeyInHold()) powerOffWaiting();
}

void HeadlessMachine::powerOffWaiting() {
  waitedOut_ = true;
  throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
}

TimeOfDay HeadlessMachine::localTime() { return LocalTimeOfDay(); }

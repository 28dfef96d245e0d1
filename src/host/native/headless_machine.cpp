#include "host/native/headless_machine.h"

#include "host/native/local_time.h"
#include "host/native/signals.h"
#include "screen/failure.h"

void HeadlessMachine::service() { DeliverSignals(state); }

void HeadlessMachine::waitForKey() {
  DeliverSignals(state);
  if (holdOver()) return;
  // Nothing else can ever come: the machine powers off instead of hanging.
  if (!typeScriptKeyInHold()) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
}

TimeOfDay HeadlessMachine::localTime() { return LocalTimeOfDay(); }

/*
 * The handlers only set flags; DeliverSignals later turns them into machine state in ordinary
 * code.
 */
#include "host/native/signals.h"

#include "screen/machine.h"

volatile std::sig_atomic_t interruptSignalled = 0;
volatile std::sig_atomic_t endSignalled = 0;

namespace {
extern "C" void OnInterrupt(int) { interruptSignalled = 1; }
extern "C" void OnEnd(int) { endSignalled = 1; }
}  // namespace

void InstallSignalHandlers() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnEnd);
  std::signal(SIGHUP, OnEnd);
  std::signal(SIGPIPE, SIG_IGN);
}

void DeliverSignals(MachineState& state) {
  if (interruptSignalled) {
    // Cleared before the break is typed, so an interrupt landing during TypeBreak stays set for
    // the next call.
    interruptSignalled = 0;
    TypeBreak(state);
  }
  if (endSignalled) RequestEnd(state);
}

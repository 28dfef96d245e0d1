#include "services/system/signals.h"

#include <signal.h>

#include "services/scripted/scripted_machine.h"

volatile std::sig_atomic_t interruptSignalled = 0;
volatile std::sig_atomic_t endSignalled = 0;

namespace {
extern "C" void OnInterrupt(int) { interruptSignalled = 1; }
extern "C" void OnEnd(int) { endSignalled = 1; }

// A signal ignored when the program starts (nohup, a background job of a
// shell without job control) was ignored on purpose, and stays ignored.
void CatchUnlessIgnored(int signal, void (*handler)(int)) {
  struct sigaction old {};
  if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  std::signal(signal, handler);
}
}  // namespace

void InstallSignalHandlers() {
  CatchUnlessIgnored(SIGINT, OnInterrupt);
  CatchUnlessIgnored(SIGTERM, OnEnd);
  CatchUnlessIgnored(SIGHUP, OnEnd);
  std::signal(SIGPIPE, SIG_IGN);
}

void DeliverSignals(ScriptedMachine& on) {
  if (interruptSignalled) {
    interruptSignalled = 0;
    on.typeBreak();
  }
  // Once: the end, like a key, is typed and recorded once.
  if (endSignalled) {
    endSignalled = 0;
    on.requestEnd();
  }
}

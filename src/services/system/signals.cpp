/*
 * Turns signals into flags that ordinary code reads later, since a handler may do very little
 * itself. Each handler sets its flag and then writes to the wake descriptor, if one is set.
 */
#include "services/system/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

volatile std::sig_atomic_t interruptSignalled = 0;
volatile std::sig_atomic_t endSignalled = 0;

namespace {

// Lock-free, so that a handler may read it.
std::atomic<int> wakeFd{-1};

void Wake() {
  const int fd = wakeFd.load(std::memory_order_relaxed);
  const std::uint64_t one = 1;
  if (fd >= 0 && write(fd, &one, sizeof one) < 0) return;  // full: the wait ends anyway
}

extern "C" void OnInterrupt(int) {
  // Set before the wake, so that whoever it rouses finds the flag.
  interruptSignalled = 1;
  Wake();
}
extern "C" void OnEnd(int) {
  endSignalled = 1;
  Wake();
}

}  // namespace

void WakeOnSignal(int fd) { wakeFd.store(fd, std::memory_order_relaxed); }

bool CatchUnlessIgnored(int signal, void (*handler)(int), bool interrupts) {
  struct sigaction old {};
  // A null new action only queries the current one, so an ignored signal is never caught even
  // briefly.
  if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return false;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = interrupts ? 0 : SA_RESTART;
  sigaction(signal, &action, nullptr);
  return true;
}

void InstallSignalHandlers() {
  CatchUnlessIgnored(SIGINT, OnInterrupt);
  CatchUnlessIgnored(SIGTERM, OnEnd);
  CatchUnlessIgnored(SIGHUP, OnEnd);
}

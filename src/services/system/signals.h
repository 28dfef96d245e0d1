#pragma once
#include <csignal>

// Set by the signal handlers; the scripted machine under every front end
// types them as its keys and clears them.
extern volatile std::sig_atomic_t interruptSignalled;  // SIGINT: the break key
extern volatile std::sig_atomic_t endSignalled;        // SIGTERM, SIGHUP: end the run

// SIGINT, SIGTERM and SIGHUP as above, each unless it was ignored at start
// (CatchUnlessIgnored); SIGPIPE is StartUp's.
void InstallSignalHandlers();

// Catches `signal` with `handler` unless it is ignored: one ignored when the
// program starts (nohup, a background job of a shell without job control)
// was ignored on purpose, and stays ignored. A call that the signal
// interrupts goes on unless `interrupts` (it fails with EINTR then). False
// when the signal was left ignored.
bool CatchUnlessIgnored(int signal, void (*handler)(int), bool interrupts = false);

// The handlers above also write 1 to the eventfd `fd`, so that a wait on it
// ends at the signal; -1: none.
void WakeOnSignal(int fd);

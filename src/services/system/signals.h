#pragma once
#include <csignal>

// Set by the signal handlers, read by the machines at their service visits.
extern volatile std::sig_atomic_t interruptSignalled;  // SIGINT: the break key
extern volatile std::sig_atomic_t endSignalled;        // SIGTERM, SIGHUP: end the run

// SIGINT, SIGTERM and SIGHUP as above, each unless it was ignored at start;
// SIGPIPE ignored, so that a closed
// stdout or stderr shows as a failed write instead of killing the run.
void InstallSignalHandlers();

class ScriptedMachine;
// Types the signals received on the machine as its break key or end, each
// once, so that the run's record keeps them.
void DeliverSignals(ScriptedMachine& on);

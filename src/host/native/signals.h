#pragma once
#include <csignal>

// Set by the signal handlers, read by the machines at their service visits.
extern volatile std::sig_atomic_t interruptSignalled;  // SIGINT: the break key
extern volatile std::sig_atomic_t endSignalled;        // SIGTERM, SIGHUP: end the run

// SIGINT, SIGTERM and SIGHUP as above, each unless it was ignored at start;
// SIGPIPE ignored, so that a closed
// stdout or stderr shows as a failed write instead of killing the run.
void InstallSignalHandlers();

struct MachineState;
// Turns signals received into the machine's break key or end request.
void DeliverSignals(MachineState& state);

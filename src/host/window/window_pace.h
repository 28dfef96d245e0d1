#pragma once
#include <cstdint>

#include "services/pace/pacer.h"

// The window's pacing: the run kept at its speed, looked in on every
// pollsPerVisit polls.
struct WindowPace {
  Pacer pacer;
  std::uint64_t pollsPerVisit = 1;
};

// Paces at `speed` from the next restart on.
void SetPaceSpeed(WindowPace& pace, std::uint64_t speed);

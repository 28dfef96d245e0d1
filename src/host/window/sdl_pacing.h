#pragma once
#include <cstdint>

#include "services/common/pacer.h"

// The window's pacing: the run kept at its speed, looked in on every
// pollsPerVisit polls, and the events taken in at most every few
// milliseconds. Times are nanoseconds of the steady clock (sdl_clock.h).
struct WindowPace {
  Pacer pacer;
  std::uint64_t pollsPerVisit = 1;
  std::int64_t nextEvents = 0;  // when the events are taken in next
};

// Paces at `speed` from the next restart on.
void SetPaceSpeed(WindowPace& pace, std::uint64_t speed);

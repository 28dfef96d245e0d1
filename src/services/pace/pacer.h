#pragma once
#include <cstdint>

#include "services/pace/speed.h"

// Keeps a paced run at its speed: poll originPolls + n is due n / speed
// seconds after originTime. Times are in milliseconds from any fixed start.
struct Pacer {
  std::uint64_t speed = kDefaultSpeed;  // polls per second; never kUnlimitedSpeed when asked
  double originTime = 0;
  std::uint64_t originPolls = 0;
};

// A pace fallen further behind than this starts again from now instead of
// catching up in a burst (after a wait for a key, or a hidden page).
inline constexpr double kPaceSlackMilliseconds = 100;

// Starts the pace anew from `polls` polls at `now`.
void RestartPace(Pacer& pacer, std::uint64_t polls, double now);

// How long to sleep until `polls` polls are due, in milliseconds: 0 when they
// are due already. Fallen behind by more than the slack, the pace starts
// again from now.
double PaceSleep(Pacer& pacer, std::uint64_t polls, double now);

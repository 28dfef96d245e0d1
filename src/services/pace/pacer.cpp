/*
 * Each due time is counted from one origin, so errors in single sleeps do not add up.
 */
#include "services/pace/pacer.h"

void RestartPace(Pacer& pacer, std::uint64_t polls, double now) {
  pacer.originTime = now;
  pacer.originPolls = polls;
}

double PaceSleep(Pacer& pacer, std::uint64_t polls, double now) {
  const double made = static_cast<double>(polls - pacer.originPolls);
  // At 1000 polls per second, 50 polls are due 50 ms after the origin.
  const double due = pacer.originTime + made * 1000.0 / static_cast<double>(pacer.speed);
  if (now - due > kPaceSlackMilliseconds) {
    RestartPace(pacer, polls, now);
    return 0;
  }
  return due > now ? due - now : 0;
}

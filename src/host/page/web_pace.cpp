#include "host/page/web_pace.h"

void SetPace(WebPace& pace, std::uint64_t speed, std::uint64_t polls, double now) {
  pace.pacer.speed = speed;
  RestartPace(pace.pacer, polls, now);
  pace.sliceStart = now;
  pace.lastVisit = now;
  // Unlimited, the interval finds its own length from the first visits on.
  pace.pollsPerVisit = speed == kUnlimitedSpeed ? 64 : PollsPerVisit(speed);
}

PaceStep PaceVisit(WebPace& pace, std::uint64_t polls, double now) {
  if (pace.pacer.speed == kUnlimitedSpeed) {
    const double gap = now - pace.lastVisit;
    if (gap < kVisitMilliseconds / 2 && pace.pollsPerVisit < kMostPollsPerVisit) pace.pollsPerVisit *= 2;
    if (gap > kVisitMilliseconds * 2 && pace.pollsPerVisit > 1) pace.pollsPerVisit /= 2;
    pace.lastVisit = now;
    return now - pace.sliceStart >= kUnlimitedSliceMilliseconds ? PaceStep::Yield : PaceStep::Run;
  }
  pace.lastVisit = now;
  if (PaceSleep(pace.pacer, polls, now) > 0) return PaceStep::WaitForFrame;  // ahead of the pace
  return now - pace.sliceStart >= kPacedSliceMilliseconds ? PaceStep::WaitForFrame : PaceStep::Run;
}

void PaceResumed(WebPace& pace, double now) {
  pace.sliceStart = now;
  // The time spent away is not a gap between visits.
  pace.lastVisit = now;
}

#include "host/web/web_pace.h"

void SetPace(WebPace& pace, std::uint64_t speed, std::uint64_t polls, double now) {
  pace.speed = speed;
  pace.originTime = now;
  pace.originPolls = polls;
  pace.sliceStart = now;
  pace.lastVisit = now;
  // Unlimited, the interval finds its own length from the first visits on.
  pace.pollsPerVisit = speed == kUnlimitedSpeed ? 64 : PollsPerVisit(speed);
}

PaceStep PaceVisit(WebPace& pace, std::uint64_t polls, double now) {
  if (pace.speed == kUnlimitedSpeed) {
    const double gap = now - pace.lastVisit;
    if (gap < kVisitMilliseconds / 2 && pace.pollsPerVisit < kMostPollsPerVisit) pace.pollsPerVisit *= 2;
    if (gap > kVisitMilliseconds * 2 && pace.pollsPerVisit > 1) pace.pollsPerVisit /= 2;
    pace.lastVisit = now;
    return now - pace.sliceStart >= kUnlimitedSliceMilliseconds ? PaceStep::Yield : PaceStep::Run;
  }
  pace.lastVisit = now;
  const double speed = static_cast<double>(pace.speed);
  const double made = static_cast<double>(polls - pace.originPolls);
  const double due = pace.originTime + made * 1000.0 / speed;  // when the last poll made was due
  if (now - due > kPaceSlackMilliseconds) {
    pace.originTime = now;
    pace.originPolls = polls;
  } else if (due > now) {
    return PaceStep::WaitForFrame;  // ahead of the pace
  }
  return now - pace.sliceStart >= kPacedSliceMilliseconds ? PaceStep::WaitForFrame : PaceStep::Run;
}

void PaceResumed(WebPace& pace, double now) {
  pace.sliceStart = now;
  // The time spent away is not a gap between visits.
  pace.lastVisit = now;
}

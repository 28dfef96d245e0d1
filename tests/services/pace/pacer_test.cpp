// The pace of the window and the page: how long a paced run sleeps before
// a poll, and when it gives up catching up. The clock is the caller's, so
// every time here is given, none measured.
#include "services/pace/pacer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct SleepCase {
  const char* what;
  std::uint64_t speed;
  double originTime;
  std::uint64_t originPolls;
  std::uint64_t polls;
  double now;
  double sleep;  // milliseconds
};

const SleepCase kSleepCases[] = {
    {"the next poll at the default speed", 1000, 0, 0, 1, 0, 1},
    {"a quarter of a second's polls, a tenth of a second in", 1000, 0, 0, 250, 100, 150},
    {"the poll due just now", 1000, 0, 0, 250, 250, 0},
    {"one poll a second", 1, 0, 0, 1, 0, 1000},
    {"three polls a second: a third of a second apart", 3, 0, 0, 2, 0, 2000.0 / 3},
    {"the fastest paced speed: a second's polls", kFastestPacedSpeed, 0, 0, kFastestPacedSpeed, 0, 1000},
    {"counted from the origin, not from zero", 1000, 5000, 700, 710, 5004, 6},
    {"polls past 2^32 after a long run", 1000, 0, std::uint64_t{1} << 33, (std::uint64_t{1} << 33) + 20, 5, 15},
};

TEST(Pacer, SleepsUntilThePollIsDue) {
  for (const SleepCase& c : kSleepCases) {
    SCOPED_TRACE(c.what);
    Pacer pacer{c.speed, c.originTime, c.originPolls};
    EXPECT_DOUBLE_EQ(PaceSleep(pacer, c.polls, c.now), c.sleep);
    // Ahead of the pace or on it, the pace goes on from where it was.
    EXPECT_EQ(pacer.originTime, c.originTime);
    EXPECT_EQ(pacer.originPolls, c.originPolls);
  }
}

struct BehindCase {
  const char* what;
  double behind;  // milliseconds after poll 1000 was due
  bool restarts;
};

// A few late frames are made up, or a run at any speed would fall short of
// it by every hiccup; a pause of half a second or more (a wait for a key,
// a hidden page) is not, or the board would race through it in a burst.
const BehindCase kBehindCases[] = {
    {"on time", 0, false},
    {"a few late frames", 50, false},
    {"exactly the slack", 100, false},
    {"just past the slack", 100.25, true},
    {"half a second", 500, true},
    {"a minute", 60000, true},
};

TEST(Pacer, FallenBehindByMoreThanTheSlackStartsAgainFromNow) {
  for (const BehindCase& c : kBehindCases) {
    SCOPED_TRACE(c.what);
    Pacer pacer{1000, 0, 0};  // poll n due at n ms
    const double now = 1000 + c.behind;
    EXPECT_EQ(PaceSleep(pacer, 1000, now), 0);  // behind: no sleep either way
    EXPECT_EQ(pacer.originTime, c.restarts ? now : 0);
    EXPECT_EQ(pacer.originPolls, c.restarts ? 1000u : 0u);
    // Poll 1200 is due 200 ms after the new start, or at 1200 ms still.
    EXPECT_DOUBLE_EQ(PaceSleep(pacer, 1200, now), c.restarts ? 200 : 200 - c.behind);
  }
}

TEST(Pacer, ARestartCountsFromTheGivenPollAndTime) {
  Pacer pacer{500, 0, 0};
  RestartPace(pacer, 40, 9000);
  EXPECT_EQ(pacer.speed, 500u);
  EXPECT_DOUBLE_EQ(PaceSleep(pacer, 40, 9000), 0);
  EXPECT_DOUBLE_EQ(PaceSleep(pacer, 45, 9000), 10);  // 5 polls at 500 a second
  EXPECT_DOUBLE_EQ(PaceSleep(pacer, 45, 9004), 6);
}

}  // namespace

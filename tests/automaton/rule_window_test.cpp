#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "automaton/rule_window.h"
#include "support/program_harness.h"
#include "support/reference_program.h"

namespace {

struct KeyCase {
  int low, high;
  KeyString key;
  int endLow, endHigh;
  bool redrawn;
};

const KeyString kRight = KeyString::Special(77), kLeft = KeyString::Special(75), kUp = KeyString::Special(72),
                kDown = KeyString::Special(80);

// Every key at the limits of the window, and a step inside them.
const KeyCase kKeyCases[] = {
    {5, 6, kRight, 5, 6, false},
    {1, 6, kRight, 1, 6, false},
    {6, 6, kRight, 6, 6, false},
    {1, 2, kRight, 2, 3, true},
    {5, 5, kRight, 6, 6, true},
    {1, 5, kRight, 2, 6, true},
    {1, 1, kLeft, 1, 1, false},
    {1, 6, kLeft, 1, 6, false},
    {1, 3, kLeft, 1, 3, false},
    {2, 3, kLeft, 1, 2, true},
    {6, 6, kLeft, 5, 5, true},
    {2, 6, kLeft, 1, 5, true},
    {1, 6, kUp, 1, 6, false},
    {6, 6, kUp, 6, 6, false},
    {4, 6, kUp, 4, 6, false},
    {3, 5, kUp, 3, 6, true},
    {1, 1, kUp, 1, 2, true},
    {3, 3, kDown, 3, 3, false},
    {1, 1, kDown, 1, 1, false},
    {6, 6, kDown, 6, 6, false},
    {1, 2, kDown, 1, 1, true},
    {1, 6, kDown, 1, 5, true},
    // Keys on which nothing acts, and no key at all.
    {2, 4, KeyString::Char('a'), 2, 4, false},
    {2, 4, KeyString::Char(13), 2, 4, false},
    {2, 4, KeyString::Special(71), 2, 4, false},
    {2, 4, KeyString::Special(27), 2, 4, false},
    {2, 4, KeyString::Char(0), 2, 4, false},
    {2, 4, KeyString::Char(77), 2, 4, false},
    {2, 4, KeyString{}, 2, 4, false},
};

TEST(HandleKeys, EveryKeyAtItsLimits) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(testing::Message() << "window [" << c.low << ", " << c.high << "], key of length " << int(c.key.length)
                                    << " code " << int(c.key.bytes[c.key.length > 1 ? 1 : 0]));
    // On a blank screen: a redrawn legend is the only thing that can appear.
    {
      harness::BoundMachine bound;
      Program& program = bound.program;
      if (!c.key.empty()) TypeKey(bound.state(), c.key);
      auto high = static_cast<std::int16_t>(c.high), low = static_cast<std::int16_t>(c.low);
      HandleKeys(program, high, low);
      EXPECT_EQ(low, c.endLow);
      EXPECT_EQ(high, c.endHigh);
      EXPECT_TRUE(bound.state().input.keys.empty()) << "the key is consumed";
      EXPECT_EQ(harness::CountNonZero(bound.state()) != 0, c.redrawn);
      if (c.redrawn) harness::ExpectLegend(bound.state(), c.endLow, c.endHigh);
    }
    // Over the legend of the start window, as in a run.
    {
      harness::BoundMachine bound;
      Program& program = bound.program;
      const auto startHigh = static_cast<std::int16_t>(c.high), startLow = static_cast<std::int16_t>(c.low);
      ShowRuleLegend(program, startHigh, startLow);
      if (!c.key.empty()) TypeKey(bound.state(), c.key);
      auto high = startHigh, low = startLow;
      HandleKeys(program, high, low);
      harness::ExpectLegend(bound.state(), c.endLow, c.endHigh);
    }
  }
}

TEST(HandleKeys, OneKeyPerCall) {
  harness::BoundMachine bound;
  Program& program = bound.program;
  TypeKey(bound.state(), kRight);
  TypeKey(bound.state(), kUp);
  std::int16_t high = 2, low = 1;
  HandleKeys(program, high, low);
  EXPECT_EQ(low, 2);
  EXPECT_EQ(high, 3);
  EXPECT_EQ(bound.state().input.keys.count, 1u);
  HandleKeys(program, high, low);
  EXPECT_EQ(high, 4);
  HandleKeys(program, high, low);
  EXPECT_EQ(low, 2);
  EXPECT_EQ(high, 4);
}

// A long walk of arrow keys keeps 1 <= low <= high <= 6 and reaches all 21
// windows.
TEST(HandleKeys, WalkKeepsTheWindowValid) {
  harness::BoundMachine bound(true, {}, 1000000);
  Program& program = bound.program;
  const KeyString arrows[] = {kRight, kLeft, kUp, kDown};
  std::int16_t high = 2, low = 1;
  std::set<std::pair<int, int>> seen;
  std::uint32_t r = 12345;
  for (int step = 0; step < 5000; ++step) {
    r = r * 1103515245u + 12345u;
    TypeKey(bound.state(), arrows[(r >> 16) % 4]);
    HandleKeys(program, high, low);
    ASSERT_LE(1, low);
    ASSERT_LE(low, high);
    ASSERT_LE(high, 6);
    seen.insert({low, high});
  }
  EXPECT_EQ(seen.size(), 21u);
  harness::ExpectLegend(bound.state(), low, high);
}

// Whatever the legend showed before, ShowRuleLegend leaves the new window.
TEST(ShowRuleLegend, AnyWindowOverAnyOther) {
  harness::BoundMachine bound;
  Program& program = bound.program;
  for (std::int16_t fromLow = 1; fromLow <= 6; ++fromLow)
    for (std::int16_t fromHigh = fromLow; fromHigh <= 6; ++fromHigh)
      for (std::int16_t low = 1; low <= 6; ++low)
        for (std::int16_t high = low; high <= 6; ++high) {
          ShowRuleLegend(program, fromHigh, fromLow);
          ShowRuleLegend(program, high, low);
          SCOPED_TRACE(testing::Message() << "from [" << fromLow << ", " << fromHigh << "]");
          harness::ExpectLegend(bound.state(), low, high);
          if (testing::Test::HasFailure()) return;
        }
  // Only the six discs: nothing else on the screen.
  long inDiscs = 0;
  for (int i = 1; i <= 6; ++i)
    for (int y = 378; y <= 392; ++y)
      for (int x = 20 * i + 133; x <= 20 * i + 147; ++x) inDiscs += harness::Pixel(bound.state(), x, y) != 0;
  EXPECT_EQ(harness::CountNonZero(bound.state()), inDiscs);
}

// In a run: the keys typed together are taken one per processed cell, and
// from [1, 2] right, right, up give [3, 5].
TEST(RuleWindowInARun, KeysTakenOnePerProcessedCell) {
  struct Case {
    std::uint64_t polls;
    int low, high;
  };
  // Title at poll 1; the pass after n polls makes poll n + 1 and takes the
  // first key typed at @10 at poll 11.
  const Case cases[] = {{10, 1, 2}, {11, 2, 3}, {12, 3, 4}, {13, 3, 5}, {5000, 3, 5}};
  const std::vector<ScriptKey> keys = harness::Keys("1,@10,right,right,up");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.polls << " polls");
    const harness::Run run = harness::RunWith(keys, c.polls);
    EXPECT_EQ(run.how, ProgramEnd::Reason::PoweredOff);
    harness::ExpectLegend(run.state(), c.low, c.high);
    const harness::ReferenceRun ref = harness::ReferenceProgram(keys, c.polls, harness::kClock);
    EXPECT_EQ(ref.low, c.low);
    EXPECT_EQ(ref.high, c.high);
  }
}

}  // namespace

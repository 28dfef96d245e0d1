#include <gtest/gtest.h>

#include "automaton/random.h"
#include "screen/keyboard.h"
#include "services/scripted/headless_machine.h"

namespace {

struct RandomTest : ::testing::Test {
  HeadlessMachine m{MachineSettings{true, TimeOfDay{12, 34, 56, 78}, {}, {}}};
  Program program{m};
};

TEST_F(RandomTest, SequenceFromTheLoadValue) {
  EXPECT_EQ(NextRandom(program), 11837123.0f / 16777216.0f);
  EXPECT_EQ(NextRandom(program), 8949370.0f / 16777216.0f);
  EXPECT_EQ(NextRandom(program), 9722709.0f / 16777216.0f);
}

TEST_F(RandomTest, Reseeding) {
  ReseedRandom(program, 0.0);
  EXPECT_EQ(program.randomState, 0u);
  EXPECT_EQ(NextRandom(program), 12820163.0f / 16777216.0f);
  program.randomState = kRandomLoadState;
  ReseedRandom(program, 43200.0);
  EXPECT_EQ(program.randomState, 0x58E500u);
  EXPECT_EQ(NextRandom(program), 9236419.0f / 16777216.0f);
  // A fractional seed, the day's last hundredth as a single: its two words
  // share bits (0x40F5 and 0x17FF), which are XORed away, not kept.
  program.randomState = kRandomLoadState;
  ReseedRandom(program, static_cast<double>(86399.99f));
  EXPECT_EQ(program.randomState, 0x570A00u);
  // Bits 0-7 survive a reseed.
  program.randomState = 0xABCDEF;
  ReseedRandom(program, 0.0);
  EXPECT_EQ(program.randomState, 0xEFu);
}

TEST_F(RandomTest, TimeOfDay) {
  // 12 * 3600 + 34 * 60 + 56 + 0.78, from the fixture's fixed clock.
  EXPECT_EQ(SecondsSinceMidnight(program), 45296.78f);
  ReseedRandom(program, static_cast<double>(SecondsSinceMidnight(program)));
  EXPECT_EQ(program.randomState, 0x5EFF00u);
}

}  // namespace

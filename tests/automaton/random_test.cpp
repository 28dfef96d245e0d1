#include <gtest/gtest.h>

#include "automaton/random.h"
#include "screen/keyboard.h"
#include "services/scripted/headless_machine.h"

namespace {

struct RandomTest : ::testing::Test {
  HeadlessMachine m{MachineSettings{true, TimeOfDay{12, 34, 56, 78}, {}, {}}};
  MachineBinding bound{m};
  void SetUp() override { randomState = kRandomLoadState; }
};

TEST_F(RandomTest, SequenceFromTheLoadValue) {
  EXPECT_EQ(NextRandom(), 11837123.0f / 16777216.0f);
  EXPECT_EQ(NextRandom(), 8949370.0f / 16777216.0f);
  EXPECT_EQ(NextRandom(), 9722709.0f / 16777216.0f);
}

TEST_F(RandomTest, Reseeding) {
  ReseedRandom(0.0);
  EXPECT_EQ(randomState, 0u);
  EXPECT_EQ(NextRandom(), 12820163.0f / 16777216.0f);
  randomState = kRandomLoadState;
  ReseedRandom(43200.0);
  EXPECT_EQ(randomState, 0x58E500u);
  EXPECT_EQ(NextRandom(), 9236419.0f / 16777216.0f);
  // Bits 0-7 survive a reseed.
  randomState = 0xABCDEF;
  ReseedRandom(0.0);
  EXPECT_EQ(randomState, 0xEFu);
}

TEST_F(RandomTest, TimeOfDay) {
  EXPECT_EQ(SecondsSinceMidnight(), 45296.78f);
  ReseedRandom(static_cast<double>(SecondsSinceMidnight()));
  EXPECT_EQ(randomState, 0x5EFF00u);
}

}  // namespace

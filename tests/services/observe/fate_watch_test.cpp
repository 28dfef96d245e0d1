#include "services/observe/fate_watch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/cell.h"
#include "support/program_harness.h"

namespace {

// A running board built by hand: a few live cells drawn in their counts,
// the window [1, 2], and a fate watch started on it at poll 1000, so that a
// test decides what the run looks like at each random-cycle boundary.
struct WatchedBoard {
  static constexpr std::int16_t kN = 18;
  static constexpr std::uint64_t kStart = 1000;
  harness::BoundMachine bound;
  Program& program = bound.program;
  BoardWatch watch;
  FateWatch fate;

  WatchedBoard() {
    harness::SetUpBoard(program, kN);
    program.phase = ProgramPhase::Board;
    program.ruleLow = 1;
    program.ruleHigh = 2;
    program.randomState = 0x123456;
    for (const std::int16_t x : {kN, static_cast<std::int16_t>(kN + 1)}) {
      program.cellGrid(x, kN) = 1;
      DrawCell(program, x, kN, 1);
    }
    WatchBoard(watch, ProgramView(program));
    FateAtCheck(fate, watch, ProgramView(program), bound.state(), kStart, false);
  }
  // The boundary the watch waits for, `b` cycles after its start.
  std::uint64_t Boundary(std::uint64_t b) const { return kStart + b * fate.cyclePolls; }
  void AtNextBoundary() { FateAtBoundary(fate, watch, ProgramView(program), bound.state(), fate.nextBoundary); }
};

// A cycle is the whole state come back at a boundary: the generator, the
// window, the grid and the colour every cell shows. Any one of them
// differing is no cycle.
TEST(FateWatch, CyclesOnlyWhenEverythingShownAndKeptComesBack) {
  const struct {
    const char* what;
    void (*change)(WatchedBoard&);
  } cases[] = {
      {"nothing", [](WatchedBoard&) {}},
      {"a cell's colour alone", [](WatchedBoard& b) { DrawCell(b.program, b.kN, b.kN, 2); }},
      {"a cell's state alone", [](WatchedBoard& b) { b.program.cellGrid(b.kN, b.kN) = 0; }},
      {"the generator", [](WatchedBoard& b) { b.program.randomState += 2; }},
      {"the window", [](WatchedBoard& b) { b.program.ruleHigh = 3; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WatchedBoard b;
    ASSERT_TRUE(b.fate.watching);
    c.change(b);
    b.AtNextBoundary();
    if (c.change == cases[0].change) {
      EXPECT_EQ(b.fate.found.fate, Fate::Cycling);
      EXPECT_EQ(b.fate.found.at, b.kStart);
      EXPECT_EQ(b.fate.found.period, b.fate.cyclePolls);
    } else {
      EXPECT_EQ(b.fate.found.fate, Fate::Open);
      EXPECT_TRUE(b.fate.watching);
    }
  }
}

// The saved state is replaced after 1, 2, 4 ... cycles, so a run that
// repeats every k cycles is found from the first saved point whose wait
// covers k: the boundary 2^j - 1 for the least 2^j >= k.
TEST(FateWatch, FindsAPeriodOfKCyclesFromTheSavedPointOfBrentsPowers) {
  const struct {
    std::uint64_t k, savedAt;  // in cycles from the watch's start
  } cases[] = {{1, 0}, {2, 1}, {3, 3}, {4, 3}, {5, 7}, {9, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "period of " << c.k << " cycles");
    WatchedBoard b;
    const std::uint32_t first = b.program.randomState;
    std::uint64_t boundary = 0;
    while (b.fate.watching && boundary < 64) {
      ++boundary;
      // The generator goes round k states of its parity, one a cycle.
      b.program.randomState = first + 2 * static_cast<std::uint32_t>(boundary % c.k);
      b.AtNextBoundary();
    }
    ASSERT_EQ(b.fate.found.fate, Fate::Cycling);
    EXPECT_EQ(b.fate.found.at, b.Boundary(c.savedAt));
    EXPECT_EQ(b.fate.found.period, c.k * b.fate.cyclePolls);
  }
}

}  // namespace

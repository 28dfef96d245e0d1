#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "automaton/grid.h"
#include "board/frame.h"
#include "board/geometry.h"
#include "screen/text.h"
#include "support/program_harness.h"
#include "support/reference_program.h"

namespace {

using harness::CellPixel;
using harness::OnBoard;
using harness::ReferenceRun;

// The frame alone, as DrawBoard leaves it on a cleared screen.
std::vector<std::uint8_t> BoardOnly(std::int16_t n) {
  harness::BoundMachine bound;
  Program& program = bound.program;
  harness::SetUpBoard(program, n);
  SetTextColour(program.machine, 7);
  DrawBoard(program);
  return bound.state().display.pages[0];
}

// The program's cell grid, colours and screen after a run against the
// reference's account of the same run.
void ExpectRunMatches(const harness::Run& run, const ReferenceRun& ref) {
  const int n = ref.n;
  ASSERT_EQ(run.program->boardRadius, n);
  ASSERT_EQ(run.program->cellGrid.low, -1);
  ASSERT_EQ(run.program->cellGrid.high, 2 * n + 1);
  const MachineState& s = run.state();
  int gridDiffers = 0, colourDiffers = 0, outsideAlive = 0;
  for (std::int16_t x = -1; x <= 2 * n + 1; ++x)
    for (std::int16_t y = -1; y <= 2 * n + 1; ++y) {
      const std::int16_t v = run.program->cellGrid(x, y);
      gridDiffers += v != ref.at(x, y);
      if (!OnBoard(n, x, y)) {
        outsideAlive += v != 0;  // the ring and the two corner triangles
        continue;
      }
      const auto [px, py] = CellPixel(n, x, y);
      const std::uint8_t p = harness::Pixel(s, px, py);
      colourDiffers += p != ref.colourAt(x, y);
      // A live cell shows a count 1-6, a dead one nothing.
      if (v == 1 ? (p < 1 || p > 6) : p != 0) ADD_FAILURE() << "cell (" << x << ", " << y << ") shows " << int(p);
    }
  EXPECT_EQ(gridDiffers, 0);
  EXPECT_EQ(colourDiffers, 0);
  EXPECT_EQ(outsideAlive, 0);
  harness::ExpectLegend(s, ref.low, ref.high);

  // Away from the cells' and the legend's discs the screen is the frame alone:
  // no disc reaches the frame or leaks past its outline.
  const std::vector<std::uint8_t> board = BoardOnly(static_cast<std::int16_t>(n));
  std::vector<bool> discs(board.size(), false);
  const int r = n == 18 ? 4 : 2;
  auto mark = [&discs](int cx, int cy, int radius) {
    for (int y = cy - radius; y <= cy + radius; ++y)
      for (int x = cx - radius; x <= cx + radius; ++x) discs[static_cast<std::size_t>(y * kScreenWidth + x)] = true;
  };
  for (int x = 0; x <= 2 * n; ++x)
    for (int y = 0; y <= 2 * n; ++y)
      if (OnBoard(n, x, y)) {
        const auto [px, py] = CellPixel(n, x, y);
        mark(px, py, r);
      }
  for (int i = 1; i <= 6; ++i) mark(20 * i + 140, 385, 7);
  long differs = 0;
  for (std::size_t i = 0; i < board.size(); ++i) differs += !discs[i] && s.display.pages[0][i] != board[i];
  EXPECT_EQ(differs, 0);
}

struct KnownRun {
  const char* titleKey;
  std::uint64_t passes;
  long live;
};

// Live cells after exactly P processed passes at 12:34:56.78. With P polls
// the title takes the first and the pass whose poll powers off has already
// updated its cell, so P passes are processed.
TEST(UpdateLoop, KnownLiveCounts) {
  const KnownRun known[] = {
      {"0", 100000, 1267},
      {"0", 1000000, 1271},
      {"1", 100000, 477},
      {"1", 1000000, 477},
  };
  for (const KnownRun& k : known) {
    SCOPED_TRACE(testing::Message() << "title key " << k.titleKey << ", " << k.passes << " passes");
    const std::vector<ScriptKey> keys = harness::Keys(k.titleKey);
    const ReferenceRun ref = harness::ReferenceProgram(keys, k.passes, harness::kClock);
    EXPECT_EQ(ref.processed, k.passes);
    EXPECT_EQ(ref.live(), k.live);
    const harness::Run run = harness::RunWith(keys, k.passes);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.how, ProgramEnd::Reason::PoweredOff);
    EXPECT_EQ(run.state().schedule.polls, k.passes);
    long live = 0;
    for (const std::int16_t v : run.program->cellGrid.cells) live += v;
    EXPECT_EQ(live, k.live);
    ExpectRunMatches(run, ref);
  }
}

// The first passes one by one: the seed alone, then each pass.
TEST(UpdateLoop, EarlyPassesOneByOne) {
  for (const char* title : {"0", "1"}) {
    const std::vector<ScriptKey> keys = harness::Keys(title);
    for (const std::uint64_t passes : {1u, 2u, 3u, 5u, 8u, 13u, 40u, 300u}) {
      SCOPED_TRACE(testing::Message() << "title key " << title << ", " << passes << " passes");
      const harness::Run run = harness::RunWith(keys, passes);
      ExpectRunMatches(run, harness::ReferenceProgram(keys, passes, harness::kClock));
    }
  }
}

// The window moved while the automaton runs; the reference moves it at the
// same passes.
TEST(UpdateLoop, WindowsSetByKeys) {
  struct Case {
    const char* script;
    std::uint64_t polls;
    int low, high;  // the window at the end
    bool settled;   // the window is final before most passes ran
  };
  const Case cases[] = {
      {"1,down", 40000, 1, 1, true},
      {"0,@500,down", 60000, 1, 1, true},
      {"1,@3000,up,up,up,up", 40000, 1, 6, true},
      {"0,@20000,right,right", 80000, 3, 4, false},
      {"1,@800,up,right,@5000,left,down,@9000,right,right,right,right", 50000, 5, 6, false},
      {"0,down,right,right,right,right,right", 30000, 6, 6, true},
      {"1,@2000,up,up,@2001,right", 30000, 2, 5, true},
      {"0,@100,right,right,right,right,right,right,right,left,left,left,left,left,left,left", 20000, 1, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::vector<ScriptKey> keys = harness::Keys(c.script);
    const ReferenceRun ref = harness::ReferenceProgram(keys, c.polls, harness::kClock);
    EXPECT_EQ(ref.low, c.low);
    EXPECT_EQ(ref.high, c.high);
    const harness::Run run = harness::RunWith(keys, c.polls);
    EXPECT_EQ(run.how, ProgramEnd::Reason::PoweredOff);
    ExpectRunMatches(run, ref);
    if (!c.settled) continue;
    // Under a window fixed early, live cells show counts inside it.
    int outside = 0;
    for (int x = 0; x <= 2 * ref.n; ++x)
      for (int y = 0; y <= 2 * ref.n; ++y)
        if (OnBoard(ref.n, x, y) && ref.at(x, y) == 1) {
          const auto [px, py] = CellPixel(ref.n, x, y);
          const int p = harness::Pixel(run.state(), px, py);
          outside += p < c.low || p > c.high;
        }
    EXPECT_EQ(outside, 0);
  }
}

}  // namespace

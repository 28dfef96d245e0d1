#include "automaton/pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/program_harness.h"

namespace {

// The colour every board cell's centre shows, by its element of cellGrid.
std::vector<std::uint8_t> ShownByElement(const harness::Run& run) {
  const ProgramView view = run.view();
  const int n = view.boardRadius();
  std::vector<std::uint8_t> shown(view.cellGrid().cells.size(), 0);
  for (int x = 0; x <= 2 * n; ++x)
    for (int y = 0; y <= 2 * n; ++y) {
      if (!harness::OnBoard(n, x, y)) continue;
      const auto [px, py] = harness::CellPixel(n, x, y);
      shown[view.cellGrid().index(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y))] =
          harness::Pixel(run.state(), px, py);
    }
  return shown;
}

// From a running board, the replay of `polls` passes on the board ends
// where the program ends after as many more polls: the same grid, every
// cell's centre in the colour the replay noted, the generator at the same
// state. Long runs of both boards, growing, settling and cycling, with the
// window moved before.
TEST(ReplayPass, EndsWhereTheProgramsOwnPassesEnd) {
  const struct {
    const char* script;
    TimeOfDay clock;
    std::uint64_t from, polls;
  } cases[] = {
      {"0", {11, 10, 24, 65}, 5000, 2'000'000},
      {"1", {12, 34, 56, 78}, 20'000, 1'000'000},
      {"0", {12, 34, 56, 78}, 200'000, 300'000},
      {"1,@10,down", {1, 2, 3, 4}, 1000, 500'000},
      {"0,@100,up,up,@2000,right,@3000,esc,@3010,esc", {23, 59, 59, 99}, 4000, 1'000'000},
      {"1,@100,up,up,up,up,right", {6, 0, 0, 0}, 500, 500'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.script << " from " << c.from);
    const harness::Run before = harness::RunWith(harness::Keys(c.script), c.from, true, c.clock);
    const harness::Run after = harness::RunWith(harness::Keys(c.script), c.from + c.polls, true, c.clock);
    const ProgramView view = before.view();
    ASSERT_EQ(view.phase(), ProgramPhase::Ended);
    ASSERT_EQ(view.endedIn(), ProgramPhase::Board);
    std::vector<std::int16_t> cells = view.cellGrid().cells;
    std::vector<std::uint8_t> shown = ShownByElement(before);
    ReplayState r{cells.data(), shown.data(), view.boardRadius(), view.ruleLow(), view.ruleHigh(), view.randomState()};
    const float span = PickSpan(r.radius);
    for (std::uint64_t made = 0; made < c.polls;) made += ReplayPass(r, span).at >= 0;
    EXPECT_EQ(r.random, after.view().randomState());
    EXPECT_TRUE(cells == after.view().cellGrid().cells);
    EXPECT_TRUE(shown == ShownByElement(after));
  }
}

// The generator's two steps at once, and the pick's one multiplication, are
// the step twice and the quotient times the span, for every state; and no
// pick leaves 0..2N, the board's square inside the grid's ring.
TEST(PassPieces, TwoStepsAndThePickAreThePlainOnes) {
  std::uint32_t twice = 0, picks = 0, outside = 0;
  for (std::uint32_t s = 0; s < (1u << 24); ++s) {
    twice += NextRandomStateTwice(s) != NextRandomState(NextRandomState(s));
    for (const std::int16_t n : {std::int16_t{18}, std::int16_t{30}}) {
      const float span = PickSpan(n);
      const std::int16_t pick = PickOf(s, span);
      picks += pick != static_cast<std::int16_t>(static_cast<float>(s) / 16777216.0f * span);
      outside += pick < 0 || pick > 2 * n;
    }
  }
  EXPECT_EQ(twice, 0u);
  EXPECT_EQ(picks, 0u);
  EXPECT_EQ(outside, 0u);
}

}  // namespace

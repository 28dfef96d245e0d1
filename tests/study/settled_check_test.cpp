// The settled check and the board counts that a study's rows are made of,
// on boards drawn by the program's own routines.
#include <gtest/gtest.h>

#include <algorithm>

#include "automaton/grid.h"
#include "automaton/rule_window.h"
#include "board/cell.h"
#include "board/geometry.h"
#include "host/observe/board_watch.h"
#include "screen/machine.h"
#include "screen/screen_fixture.h"

namespace {

// Board of radius 18 with every cell live or every cell dead, each live one
// drawn in the colour of its live-neighbour count, under a legend of
// [low, high]; then `spoil` changes one thing about it.
struct Case {
  const char* what;
  bool full;
  int low, high;
  enum class Spoil { Nothing, WrongColour, DeadCentre } spoil;
  bool settled;
};

class SettledCheck : public screen_test::ScreenTest {
 protected:
  // The counts of the board, with the legend's window.
  TraceRow Build(const Case& c) {
    for (auto& page : s.pages) std::fill(page.begin(), page.end(), std::uint8_t{0});
    boardRadius = 18;
    SetUpGeometry();
    CreateCellGrid(-1, 37);
    const int n = boardRadius;
    auto onBoard = [&](int x, int y) { return x >= 0 && y >= 0 && x <= 2 * n && y <= 2 * n && x + y >= n && x + y <= 3 * n; };
    for (int x = 0; x <= 2 * n; ++x)
      for (int y = 0; y <= 2 * n; ++y)
        if (onBoard(x, y) && c.full) cellGrid(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) = 1;
    if (c.spoil == Case::Spoil::DeadCentre) cellGrid(18, 18) = 0;
    for (int x = 0; x <= 2 * n; ++x)
      for (int y = 0; y <= 2 * n; ++y) {
        if (!onBoard(x, y)) continue;
        const auto cx = static_cast<std::int16_t>(x), cy = static_cast<std::int16_t>(y);
        const int around = cellGrid(cx, static_cast<std::int16_t>(y - 1)) + cellGrid(static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y - 1)) +
                           cellGrid(static_cast<std::int16_t>(x + 1), cy) + cellGrid(cx, static_cast<std::int16_t>(y + 1)) +
                           cellGrid(static_cast<std::int16_t>(x - 1), static_cast<std::int16_t>(y + 1)) + cellGrid(static_cast<std::int16_t>(x - 1), cy);
        if (cellGrid(cx, cy)) DrawCell(cx, cy, static_cast<std::int16_t>(around));
      }
    if (c.spoil == Case::Spoil::WrongColour) DrawCell(std::int16_t{18}, std::int16_t{18}, std::int16_t{5});
    ShowRuleLegend(static_cast<std::int16_t>(c.high), static_cast<std::int16_t>(c.low));
    WatchBoard(watch);
    EXPECT_TRUE(ShownRuleWindow(s, window));
    EXPECT_EQ(window.low, c.low);
    EXPECT_EQ(window.high, c.high);
    return CountTraceRow(watch, s, 0, window);
  }

  BoardWatch watch;
  RuleWindow window;
};

TEST_F(SettledCheck, AnyCellThatAPickWouldChangeUnsettlesTheBoard) {
  const Case cases[] = {
      {"every cell live in its own colour, all counts inside", true, 1, 6, Case::Spoil::Nothing, true},
      {"a live cell shows another colour than its count", true, 1, 6, Case::Spoil::WrongColour, false},
      {"the inner cells' count 6 is outside the window", true, 1, 5, Case::Spoil::Nothing, false},
      {"a dead cell's count is inside the window", true, 1, 6, Case::Spoil::DeadCentre, false},
      {"an empty board: no count is inside [1, 6]", false, 1, 6, Case::Spoil::Nothing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Build(c).settled, c.settled);
    EXPECT_EQ(BoardSettled(watch, s, window), c.settled);
  }
}

TEST_F(SettledCheck, CountsLiveCellsByTheColourTheyShow) {
  const TraceRow full = Build({"full", true, 1, 6, Case::Spoil::Nothing, true});
  // Radius 18: 1027 cells; 6 corners with 3 neighbours, 6 x 17 edge cells with 4, the rest 6.
  EXPECT_EQ(full.live, 1027);
  const std::int32_t expected[6] = {0, 0, 6, 102, 0, 919};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(full.colour[k], expected[k]) << "colour " << k + 1;
  const TraceRow wrong = Build({"wrong", true, 1, 6, Case::Spoil::WrongColour, false});
  EXPECT_EQ(wrong.live, 1027);
  EXPECT_EQ(wrong.colour[4], 1);
  EXPECT_EQ(wrong.colour[5], 918);
}

}  // namespace

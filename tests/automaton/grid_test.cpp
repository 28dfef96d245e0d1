/*
 * Checks the square cell grid, indexed from -1 to 2N + 1 on both axes, for board sizes N = 18 and
 * 30. CreateCellGrid sizes and clears the grid held in Program; the call operator then reaches one
 * cell with a range check, while around() checks a cell and its neighbours once and returns a
 * pointer to step from. The last test seeds a whole board and compares the grid with the screen.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "automaton/grid.h"
#include "board/geometry.h"
#include "support/program_harness.h"

namespace {

TEST(CellGrid, BoundsAreMinusOneTo2NPlusOne) {
  harness::BoundMachine bound;
  Program& program = bound.program;
  struct Case {
    std::int16_t n;
    std::int16_t x, y;
    bool inside;
  };
  const Case cases[] = {
      {18, -1, -1, true},  {18, 37, 37, true}, {18, -1, 37, true},    {18, 37, -1, true},     {18, 18, 18, true},
      {18, -2, 0, false},  {18, 0, -2, false}, {18, 38, 0, false},    {18, 0, 38, false},     {18, 38, 38, false},
      {30, -1, -1, true},  {30, 61, 61, true}, {30, 61, -1, true},    {30, 62, 30, false},    {30, 30, 62, false},
      {30, -2, -2, false}, {30, 37, 38, true}, {18, 32767, 0, false}, {18, 0, -32768, false},
  };
  for (const Case& c : cases) {
    // The upper bound is 37 for N = 18 and 61 for N = 30, so (37, 38) is inside only if the grid
    // really grew from one size to the next.
    CreateCellGrid(program, -1, static_cast<std::int16_t>(2 * c.n + 1));
    SCOPED_TRACE(testing::Message() << "N = " << c.n << ", (" << c.x << ", " << c.y << ")");
    if (c.inside) {
      EXPECT_EQ(program.cellGrid(c.x, c.y), 0);
    } else {
      try {
        program.cellGrid(c.x, c.y) = 1;
        // Reached only if the access did not throw.
        ADD_FAILURE() << "no failure";
      } catch (const Failure& f) {
        EXPECT_EQ(f.code, kSubscriptOutOfRange);
      }
    }
  }
}

TEST(CellGrid, GridThatWasNeverCreatedHasNoElements) {
  CellGrid none;
  EXPECT_THROW(none(0, 0), Failure);
  EXPECT_THROW(none(-1, -1), Failure);
}

// Every element is its own: writing each one a different value and reading
// them all back catches a wrong stride or a swapped index.
TEST(CellGrid, EveryElementIsDistinctAndStartsDead) {
  harness::BoundMachine bound;
  Program& program = bound.program;
  for (const std::int16_t n : {std::int16_t{18}, std::int16_t{30}}) {
    const auto high = static_cast<std::int16_t>(2 * n + 1);
    CreateCellGrid(program, -1, high);
    int live = 0;
    for (std::int16_t x = -1; x <= high; ++x)
      for (std::int16_t y = -1; y <= high; ++y) live += program.cellGrid(x, y) != 0;
    EXPECT_EQ(live, 0);
    // y + 1 is at most 62, below the factor 100, so no two cells share a value; the largest, 6262,
    // fits in 16 bits. All writes come before the reads, so that overlapping elements would show.
    for (std::int16_t x = -1; x <= high; ++x)
      for (std::int16_t y = -1; y <= high; ++y)
        program.cellGrid(x, y) = static_cast<std::int16_t>(100 * (x + 1) + (y + 1));
    int wrong = 0;
    for (std::int16_t x = -1; x <= high; ++x)
      for (std::int16_t y = -1; y <= high; ++y) wrong += program.cellGrid(x, y) != 100 * (x + 1) + (y + 1);
    EXPECT_EQ(wrong, 0) << "N = " << n;
    // A fresh grid forgets the old one.
    CreateCellGrid(program, -1, high);
    EXPECT_EQ(program.cellGrid(high, high), 0);
  }
}

// The update loop's single check for a cell and its six neighbours: it
// fails exactly where reading one of the seven would, and the neighbours lie
// where it says.
TEST(CellGrid, AroundChecksTheCellAndItsNeighboursAtOnce) {
  // A centre must lie one step inside the bounds: (37, 5) is itself an element, but its neighbour
  // at x = 38 is not.
  const struct {
    std::int16_t x, y;
    bool inside;
  } cases[] = {
      {0, 0, true},   {36, 36, true}, {0, 36, true},  {18, 18, true},  {-1, 5, false},
      {5, -1, false}, {37, 5, false}, {5, 37, false}, {-1, -1, false}, {32767, 0, false},
  };
  harness::BoundMachine bound;
  Program& program = bound.program;
  CreateCellGrid(program, -1, 37);
  for (std::int16_t x = -1; x <= 37; ++x)
    for (std::int16_t y = -1; y <= 37; ++y) program.cellGrid(x, y) = static_cast<std::int16_t>(100 * (x + 1) + (y + 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    if (!c.inside) {
      EXPECT_THROW(program.cellGrid.around(c.x, c.y), Failure);
      continue;
    }
    const std::int16_t* at = program.cellGrid.around(c.x, c.y);
    // One step in y moves the pointer by 1, one step in x by the stride. At (18, 18), which holds
    // 1919, at[stride] is 2019 and at[1 - stride] is 1820, the cell (17, 19).
    const int stride = program.cellGrid.stride();
    const auto x = c.x, y = c.y;
    const auto m = [](int v) { return static_cast<std::int16_t>(v); };
    EXPECT_EQ(at[0], program.cellGrid(x, y));
    EXPECT_EQ(at[-1], program.cellGrid(x, m(y - 1)));
    EXPECT_EQ(at[1], program.cellGrid(x, m(y + 1)));
    EXPECT_EQ(at[stride], program.cellGrid(m(x + 1), y));
    EXPECT_EQ(at[stride - 1], program.cellGrid(m(x + 1), m(y - 1)));
    EXPECT_EQ(at[-stride], program.cellGrid(m(x - 1), y));
    EXPECT_EQ(at[1 - stride], program.cellGrid(m(x - 1), m(y + 1)));
  }
  EXPECT_THROW(CellGrid{}.around(0, 0), Failure);
}

TEST(SeedCentre, OneLiveCellAndOneColourOneDisc) {
  for (const std::int16_t n : {std::int16_t{18}, std::int16_t{30}}) {
    harness::BoundMachine bound;
    Program& program = bound.program;
    harness::SetUpBoard(program, n);
    SeedCentre(program);
    EXPECT_EQ(program.boardRadius, n);
    int live = 0;
    for (std::int16_t x = -1; x <= 2 * n + 1; ++x)
      for (std::int16_t y = -1; y <= 2 * n + 1; ++y) live += program.cellGrid(x, y);
    EXPECT_EQ(live, 1) << "N = " << n;
    EXPECT_EQ(program.cellGrid(n, n), 1) << "N = " << n;
    // If the disc's pixels are all the non-zero ones, nothing else was drawn.
    const harness::Box disc = harness::FindColour(bound.state(), 1);
    EXPECT_EQ(harness::CountNonZero(bound.state()), disc.pixels);
    harness::ExpectDisc(bound.state(), 320, 200, n == 18 ? 4 : 2, 1);
  }
}

}  // namespace

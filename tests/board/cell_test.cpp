#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/cell.h"
#include "board/geometry.h"
#include "support/program_harness.h"

namespace {

using harness::BoundMachine;
using harness::FindColour;
using harness::Pixel;

TEST(BoardGeometry, LengthsForBothSizes) {
  BoundMachine bound;
  Program& program = bound.program;
  struct Case {
    std::int16_t n;
    float apothem, halfSide;
  };
  for (const Case& c : {Case{18, 5.0f, 2.886751f}, Case{30, 3.0f, 1.732051f}}) {
    program.boardRadius = c.n;
    SetUpGeometry(program);
    EXPECT_EQ(program.cellApothem, c.apothem) << "N = " << c.n;
    EXPECT_NEAR(program.cellHalfSide, c.halfSide, 1e-6f) << "N = " << c.n;
    // The corner columns sit 3N half-sides from the centre: about 155.8846 px.
    EXPECT_NEAR(static_cast<float>(3 * c.n) * program.cellHalfSide, 155.8846f, 1e-4f) << "N = " << c.n;
  }
}

struct CellAt {
  int x, y;  // axial, relative to the centre (N, N) where `relative`
  bool relative;
  int px, py;  // the pixel its disc is centred on
};

struct SizeCells {
  std::int16_t n;
  int radius;
  std::vector<CellAt> cells;
};

// The centre, the six corner cells (the same pixels for both sizes) and the
// centre's six neighbours in their reading order.
std::vector<SizeCells> CellTable() {
  auto corners = [](int n) {
    return std::vector<CellAt>{{n, n, false, 320, 200},     {n, 0, false, 320, 20},      {2 * n, 0, false, 476, 110},
                               {2 * n, n, false, 476, 290}, {n, 2 * n, false, 320, 380}, {0, 2 * n, false, 164, 290},
                               {0, n, false, 164, 110}};
  };
  SizeCells small{18, 4, corners(18)};
  for (const CellAt& c : std::vector<CellAt>{{0, -1, true, 320, 190},
                                             {1, -1, true, 329, 195},
                                             {1, 0, true, 329, 205},
                                             {0, 1, true, 320, 210},
                                             {-1, 1, true, 311, 205},
                                             {-1, 0, true, 311, 195}})
    small.cells.push_back(c);
  SizeCells large{30, 2, corners(30)};
  for (const CellAt& c : std::vector<CellAt>{{0, -1, true, 320, 194},
                                             {1, -1, true, 325, 197},
                                             {1, 0, true, 325, 203},
                                             {0, 1, true, 320, 206},
                                             {-1, 1, true, 315, 203},
                                             {-1, 0, true, 315, 197}})
    large.cells.push_back(c);
  return {small, large};
}

TEST(DrawCell, DiscsLandOnTheirPixels) {
  for (const SizeCells& size : CellTable()) {
    for (const CellAt& c : size.cells) {
      BoundMachine bound;
      Program& program = bound.program;
      harness::SetUpBoard(program, size.n);
      const auto x = static_cast<std::int16_t>(c.relative ? size.n + c.x : c.x);
      const auto y = static_cast<std::int16_t>(c.relative ? size.n + c.y : c.y);
      DrawCell(program, x, y, std::int16_t{3});
      SCOPED_TRACE(testing::Message() << "N = " << size.n << ", cell (" << x << ", " << y << ")");
      const harness::Box box = FindColour(bound.state(), 3);
      ASSERT_FALSE(box.empty());
      EXPECT_EQ(box.centreX(), c.px);
      EXPECT_EQ(box.centreY(), c.py);
      EXPECT_EQ(box.right - box.left, 2 * size.radius);
      EXPECT_EQ(box.bottom - box.top, 2 * size.radius);
      // The disc and nothing else.
      EXPECT_EQ(harness::CountNonZero(bound.state()), box.pixels);
      harness::ExpectDisc(bound.state(), c.px, c.py, size.radius, 3);
    }
  }
}

// Every cell of the board drawn, neighbours in different colours: each disc
// must still be whole where the closed form puts it, and untouched by the
// discs drawn after it.
TEST(DrawCell, WholeBoardDiscsStayApart) {
  for (const std::int16_t n : {std::int16_t{18}, std::int16_t{30}}) {
    BoundMachine bound;
    Program& program = bound.program;
    harness::SetUpBoard(program, n);
    const int radius = n == 18 ? 4 : 2;
    auto colourOf = [](int x, int y) { return static_cast<std::int16_t>(((x - y) % 3 + 3) % 3 + 1); };
    int cells = 0;
    for (std::int16_t x = 0; x <= 2 * n; ++x)
      for (std::int16_t y = 0; y <= 2 * n; ++y)
        if (x + y >= n && x + y <= 3 * n) {
          DrawCell(program, x, y, colourOf(x, y));
          ++cells;
        }
    EXPECT_EQ(cells, 3 * n * n + 3 * n + 1);
    for (int x = 0; x <= 2 * n; ++x)
      for (int y = 0; y <= 2 * n; ++y)
        if (x + y >= n && x + y <= 3 * n) {
          const auto [px, py] = harness::CellPixel(n, x, y);
          SCOPED_TRACE(testing::Message() << "N = " << n << ", cell (" << x << ", " << y << ")");
          harness::ExpectDisc(bound.state(), px, py, radius, static_cast<std::uint8_t>(colourOf(x, y)));
        }
    // The discs cover x 160-480, y 16-384 (N = 18) or x 162-478, y 18-382.
    int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (Pixel(bound.state(), x, y) != 0) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_EQ(left, n == 18 ? 160 : 162);
    EXPECT_EQ(right, n == 18 ? 480 : 478);
    EXPECT_EQ(top, n == 18 ? 16 : 18);
    EXPECT_EQ(bottom, n == 18 ? 384 : 382);
  }
}

// Redrawing one cell, in any colour, leaves every pixel outside its own disc
// as it was (the neighbours' colour 6 is kept out of the sequence, so that a
// neighbour's edge cannot pass for a stray pixel of the redrawn disc): the centre among its six neighbours and a corner
// cell by the frame's side of the board.
TEST(DrawCell, RedrawingACellLeavesItsNeighbours) {
  for (const std::int16_t n : {std::int16_t{18}, std::int16_t{30}}) {
    for (const auto& [cx, cy] : {std::pair<int, int>{n, n}, std::pair<int, int>{2 * n, 0}}) {
      BoundMachine bound;
      Program& program = bound.program;
      harness::SetUpBoard(program, n);
      const int dirs[6][2] = {{0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}, {-1, 0}};
      for (const auto& d : dirs) {
        const auto x = static_cast<std::int16_t>(cx + d[0]), y = static_cast<std::int16_t>(cy + d[1]);
        if (x >= 0 && y >= 0 && x <= 2 * n && y <= 2 * n && x + y >= n && x + y <= 3 * n)
          DrawCell(program, x, y, std::int16_t{6});
      }
      const std::vector<std::uint8_t> around = bound.state().display.pages[0];
      const auto x = static_cast<std::int16_t>(cx), y = static_cast<std::int16_t>(cy);
      const int radius = n == 18 ? 4 : 2;
      const int ownX = cx == n ? 320 : 476, ownY = cx == n ? 200 : 110;
      for (const std::int16_t colour : {std::int16_t{1}, std::int16_t{4}, std::int16_t{2}, std::int16_t{0},
                                        std::int16_t{0}, std::int16_t{5}, std::int16_t{5}}) {
        DrawCell(program, x, y, colour);
        int changed = 0;
        for (int py = 0; py < kScreenHeight; ++py)
          for (int px = 0; px < kScreenWidth; ++px) {
            const bool own = std::abs(px - ownX) <= radius && std::abs(py - ownY) <= radius;
            if (!own && Pixel(bound.state(), px, py) != around[static_cast<std::size_t>(py * kScreenWidth + px)])
              ++changed;
          }
        EXPECT_EQ(changed, 0) << "N = " << n << ", cell (" << cx << ", " << cy << "), colour " << colour;
        harness::ExpectDisc(bound.state(), ownX, ownY, radius, static_cast<std::uint8_t>(colour));
      }
    }
  }
}

// What a second drawing over a first leaves, from an empty area: the second
// disc whole, or nothing for colour 0, and the same as drawing once.
TEST(DrawCell, DrawingOverADisc) {
  struct Case {
    std::int16_t first, second;
  };
  for (const std::int16_t n : {std::int16_t{18}, std::int16_t{30}}) {
    const int radius = n == 18 ? 4 : 2;
    for (const Case& c : {Case{3, 0}, Case{3, 5}, Case{3, 3}, Case{0, 0}, Case{0, 4}, Case{6, 1}}) {
      SCOPED_TRACE(testing::Message() << "N = " << n << ", colour " << c.first << " then " << c.second);
      std::vector<std::uint8_t> once;
      {
        BoundMachine bound;
        Program& program = bound.program;
        harness::SetUpBoard(program, n);
        DrawCell(program, program.boardRadius, program.boardRadius, c.second);
        once = bound.state().display.pages[0];
      }
      BoundMachine bound;
      Program& program = bound.program;
      harness::SetUpBoard(program, n);
      DrawCell(program, program.boardRadius, program.boardRadius, c.first);
      DrawCell(program, program.boardRadius, program.boardRadius, c.second);
      EXPECT_TRUE(bound.state().display.pages[0] == once);
      if (c.second == 0) {
        EXPECT_EQ(harness::CountNonZero(bound.state()), 0);
      } else {
        harness::ExpectDisc(bound.state(), 320, 200, radius, static_cast<std::uint8_t>(c.second));
      }
    }
  }
}

TEST(DrawCell, OneVariableForBothCoordinatesIsOnlyRead) {
  BoundMachine bound;
  Program& program = bound.program;
  harness::SetUpBoard(program, 18);
  std::int16_t both = 20;  // the cell (20, 20): x + 2y - 3N = 6, so 30 px below the centre
  const std::int16_t colour = 2;
  DrawCell(program, both, both, colour);
  EXPECT_EQ(both, 20);
  EXPECT_EQ(colour, 2);
  harness::ExpectDisc(bound.state(), 337, 230, 4, 2);
}

}  // namespace

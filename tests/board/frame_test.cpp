#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "board/frame.h"
#include "board/geometry.h"
#include "screen/text.h"
#include "support/program_harness.h"

namespace {

using harness::Pixel;

struct Point {
  int x, y;
};

// Corners in drawing order: top, upper left, lower left, bottom, lower right,
// upper right.
struct FrameCase {
  std::int16_t n;
  Point inner[6];
  Point outer[6];
};
// Its name in the test listing, the same from run to run.
void PrintTo(const FrameCase& f, std::ostream* out) { *out << "radius " << f.n; }

const FrameCase kFrames[] = {
    {18,
     {{320, 12}, {157, 105}, {157, 295}, {320, 388}, {483, 295}, {483, 105}},
     {{320, 3}, {150, 101}, {150, 299}, {320, 397}, {490, 299}, {490, 101}}},
    {30,
     {{320, 15}, {159, 106}, {159, 294}, {320, 385}, {481, 294}, {481, 106}},
     {{320, 6}, {152, 102}, {152, 298}, {320, 394}, {488, 298}, {488, 102}}},
};

// How far a pixel lies inside a convex hexagon, in pixels (negative outside).
double Inside(const Point (&corner)[6], double x, double y) {
  double least = 1e9;
  for (int i = 0; i < 6; ++i) {
    const Point& a = corner[i];
    const Point& b = corner[(i + 1) % 6];
    const double ex = b.x - a.x, ey = b.y - a.y;
    // Positive on the side of the centre.
    const double d = (ex * (a.y - y) - ey * (a.x - x)) / std::hypot(ex, ey);
    least = std::min(least, d);
  }
  return least;
}

// Something on the graphics plane before the frame is drawn: it must survive
// everywhere but in the band.
std::uint8_t Before(int x, int y) { return static_cast<std::uint8_t>((x * 7 + y * 13) % 5 == 0 ? 1 + (x + y) % 3 : 0); }

struct DrawBoardTest : testing::TestWithParam<FrameCase> {
  harness::BoundMachine bound;
  Program& program = bound.program;
  void SetUp() override {
    harness::SetUpBoard(program, GetParam().n);
    MachineState& s = bound.state();
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) harness::SetPixel(s, x, y, Before(x, y));
    // The title's texts, and something in the bottom row.
    for (int row = 1; row <= kTextRows; ++row) {
      SetTextCursor(program.machine, static_cast<std::int16_t>(row), 16);
      WriteText(program.machine, "QUOLBRIN", false);
    }
    SetTextColour(program.machine, 7);
    DrawBoard(program);
  }
};

TEST_P(DrawBoardTest, OutlineCorners) {
  const FrameCase& f = GetParam();
  for (const Point& p : f.inner) EXPECT_EQ(Pixel(bound.state(), p.x, p.y), 7) << "inner (" << p.x << ", " << p.y << ")";
  for (const Point& p : f.outer) EXPECT_EQ(Pixel(bound.state(), p.x, p.y), 7) << "outer (" << p.x << ", " << p.y << ")";
  // Just outside the outer outline's top and bottom corners, and its sides.
  const Point& top = f.outer[0];
  const Point& bottom = f.outer[3];
  EXPECT_EQ(Pixel(bound.state(), top.x, top.y - 1), Before(top.x, top.y - 1));
  EXPECT_EQ(Pixel(bound.state(), bottom.x, bottom.y + 1), Before(bottom.x, bottom.y + 1));
  EXPECT_EQ(Pixel(bound.state(), f.outer[1].x - 1, 200), Before(f.outer[1].x - 1, 200));
  EXPECT_EQ(Pixel(bound.state(), f.outer[4].x + 1, 200), Before(f.outer[4].x + 1, 200));
  // Just inside the inner outline's top and bottom corners and its sides.
  EXPECT_EQ(Pixel(bound.state(), 320, f.inner[0].y + 1), Before(320, f.inner[0].y + 1));
  EXPECT_EQ(Pixel(bound.state(), 320, f.inner[3].y - 1), Before(320, f.inner[3].y - 1));
  EXPECT_EQ(Pixel(bound.state(), f.inner[1].x + 1, 200), Before(f.inner[1].x + 1, 200));
  EXPECT_EQ(Pixel(bound.state(), f.inner[4].x - 1, 200), Before(f.inner[4].x - 1, 200));
}

// Every pixel clearly inside the inner outline or clearly outside the outer
// one keeps what it showed; every pixel clearly between them is colour 7;
// the lines themselves are 7 or what was there.
TEST_P(DrawBoardTest, BandFilledAndNothingElse) {
  const FrameCase& f = GetParam();
  int insideChanged = 0, outsideChanged = 0, bandMissing = 0, strays = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint8_t p = Pixel(bound.state(), x, y);
      const double inner = Inside(f.inner, x, y), outer = Inside(f.outer, x, y);
      if (inner > 1.0) {
        insideChanged += p != Before(x, y);
      } else if (outer < -1.0) {
        outsideChanged += p != Before(x, y);
      } else if (inner < -1.0 && outer > 1.0) {
        bandMissing += p != 7;
      } else {
        strays += p != 7 && p != Before(x, y);
      }
    }
  EXPECT_EQ(insideChanged, 0);
  EXPECT_EQ(outsideChanged, 0);
  EXPECT_EQ(bandMissing, 0);
  EXPECT_EQ(strays, 0);
}

// Along rays from the centre: what was there, then one unbroken run of 7
// from the inner outline to the outer one, then what was there again.
TEST_P(DrawBoardTest, RaysCrossOneSolidBand) {
  const FrameCase& f = GetParam();
  for (int degrees = 0; degrees < 360; degrees += 15) {
    const double a = degrees * 3.14159265358979 / 180.0;
    int runs = 0, first = -1, last = -1;
    bool inRun = false;
    for (int step = 0; step < 400; ++step) {
      const int x = static_cast<int>(std::lround(320 + step * std::cos(a)));
      const int y = static_cast<int>(std::lround(200 - step * std::sin(a)));
      if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) break;
      const bool white = Pixel(bound.state(), x, y) == 7;
      if (white && !inRun) ++runs, first = step;
      if (white) last = step;
      inRun = white;
    }
    SCOPED_TRACE(testing::Message() << "N = " << f.n << ", ray at " << degrees << " degrees");
    EXPECT_EQ(runs, 1);
    // The band is 7 to 9 px wide across and its outer edge within 200 px.
    EXPECT_GE(last - first, 6);
    EXPECT_LE(last - first, 14);
    EXPECT_GE(first, 150);
  }
}

TEST_P(DrawBoardTest, TextWindowClearedBottomRowKept) {
  const MachineState& s = bound.state();
  for (int row = 1; row < kTextRows; ++row) EXPECT_EQ(harness::NonBlankCells(s, row), 0) << "row " << row;
  harness::ExpectText(s, kTextRows, 16, "QUOLBRIN", 7);
  EXPECT_EQ(s.display.cursorRow, 1);
  EXPECT_EQ(s.display.cursorColumn, 1);
}

std::string SizeName(const testing::TestParamInfo<FrameCase>& param) { return param.param.n == 18 ? "N18" : "N30"; }

INSTANTIATE_TEST_SUITE_P(BothSizes, DrawBoardTest, testing::ValuesIn(kFrames), SizeName);

}  // namespace

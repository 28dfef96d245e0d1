// Runs the built program headless and reads what its screenshots show.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/png_reader.h"
#include "support/quolbrin.h"

namespace {

using support::Image;
using support::kBlack;
using support::kWhite;
using support::Rgb;

// Runs to its end and returns the screenshot; fails the test on any other
// outcome.
Image Screenshot(std::vector<std::string> arguments) {
  support::TempDir dir;
  const std::string path = dir.file("screen.png");
  arguments.insert(arguments.begin(), {"--headless", "--clock", "12:00:00"});
  arguments.insert(arguments.end(), {"--screenshot", path});
  const support::Finished run = support::RunQuolbrin(arguments);
  EXPECT_TRUE(run.exited) << "signal " << run.signal << (run.timedOut ? ", timed out" : "") << "\n" << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  Image image = support::ReadPng(path);
  EXPECT_TRUE(image.ok()) << image.error;
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 400);
  if (image.width != 640 || image.height != 400) image.error = "wrong size";
  return image;
}

struct Point {
  int x, y;
};

// The frame's corners in the order xMid-top, left-upper, left-lower,
// xMid-bottom, right-lower, right-upper.
struct FrameCase {
  const char* titleKey;
  int radius;
  Point outer[6];
  Point inner[6];
  // How far the cell discs reach: x from cellsLeft to cellsRight, y from
  // cellsTop to cellsBottom.
  int cellsLeft, cellsRight, cellsTop, cellsBottom;
};

const FrameCase kFrames[] = {
    {"1",
     18,
     {{320, 3}, {150, 101}, {150, 299}, {320, 397}, {490, 299}, {490, 101}},
     {{320, 12}, {157, 105}, {157, 295}, {320, 388}, {483, 295}, {483, 105}},
     160,
     480,
     16,
     384},
    {"0",
     30,
     {{320, 6}, {152, 102}, {152, 298}, {320, 394}, {488, 298}, {488, 102}},
     {{320, 15}, {159, 106}, {159, 294}, {320, 385}, {481, 294}, {481, 106}},
     162,
     478,
     18,
     382},
};

void PrintTo(const FrameCase& f, std::ostream* out) { *out << "radius " << f.radius; }

class Frame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(Frame, CornersAndBand) {
  const FrameCase& f = GetParam();
  const Image image = Screenshot({"--keys", f.titleKey, "--polls", "2000"});
  ASSERT_TRUE(image.ok()) << image.error;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(image.at(f.outer[i].x, f.outer[i].y), kWhite);
    EXPECT_EQ(image.at(f.inner[i].x, f.inner[i].y), kWhite);
  }
  // Along the axes the band runs from one outline to the other, both
  // included, with black on either side of it: outside, and between the inner
  // outline and the outermost discs.
  auto along = [](int at, int outerLow, int innerLow, int cellsLow, int cellsHigh, int innerHigh,
                  int outerHigh) -> std::optional<Rgb> {
    if ((at >= outerLow && at <= innerLow) || (at >= innerHigh && at <= outerHigh)) return kWhite;
    if (at < outerLow || at > outerHigh || (at > innerLow && at < cellsLow) || (at > cellsHigh && at < innerHigh))
      return kBlack;
    return std::nullopt;  // a cell may be there
  };
  for (int y = 0; y < 400; ++y) {
    const auto want = along(y, f.outer[0].y, f.inner[0].y, f.cellsTop, f.cellsBottom, f.inner[3].y, f.outer[3].y);
    if (want) {
      EXPECT_EQ(image.at(320, y), *want) << "x 320, y " << y;
    }
  }
  for (int x = 0; x < 640; ++x) {
    const auto want = along(x, f.outer[1].x, f.inner[1].x, f.cellsLeft, f.cellsRight, f.inner[4].x, f.outer[4].x);
    if (want) {
      EXPECT_EQ(image.at(x, 200), *want) << "x " << x << ", y 200";
    }
  }
  // Across the four slanted sides, a few pixels clear of both outlines, since
  // the pixels of a line are the implementer's.
  const std::pair<int, int> slanted[] = {{0, 1}, {0, 5}, {3, 2}, {3, 4}};
  for (const auto& [from, to] : slanted) {
    for (const double t : {0.2, 0.5, 0.8}) {
      const Point o0 = f.outer[from], o1 = f.outer[to], i0 = f.inner[from], i1 = f.inner[to];
      const int y = static_cast<int>(std::lround(o0.y + t * (o1.y - o0.y)));
      auto xAt = [y](Point a, Point b) {
        return static_cast<int>(std::lround(a.x + (b.x - a.x) * static_cast<double>(y - a.y) / (b.y - a.y)));
      };
      const int xOuter = xAt(o0, o1), xInner = xAt(i0, i1);
      const int inwards = xInner > xOuter ? 1 : -1;
      SCOPED_TRACE("side " + std::to_string(from) + "-" + std::to_string(to) + ", y " + std::to_string(y));
      ASSERT_GE((xInner - xOuter) * inwards, 9);
      for (int x = xOuter + 3 * inwards; x != xInner - 2 * inwards; x += inwards)
        EXPECT_EQ(image.at(x, y), kWhite) << "x " << x;
      EXPECT_EQ(image.at(xOuter - 3 * inwards, y), kBlack);
    }
  }
  // Nothing of the board lies beside it.
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < f.outer[1].x; ++x) ASSERT_EQ(image.at(x, y), kBlack) << x << "," << y;
    for (int x = f.outer[4].x + 1; x < 640; ++x) ASSERT_EQ(image.at(x, y), kBlack) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(BothSizes, Frame, ::testing::ValuesIn(kFrames),
                         [](const auto& test) { return "Radius" + std::to_string(test.param.radius); });

TEST(SeedDisc, ShownBlueAfterTheFirstPasses) {
  for (const char* key : {"0", "1"}) {
    SCOPED_TRACE(key);
    // Only the title's poll is answered: the run ends at the first processed
    // cell, which at noon is not the centre.
    const Image image = Screenshot({"--keys", key, "--polls", "1"});
    ASSERT_TRUE(image.ok()) << image.error;
    const int r = key[0] == '0' ? 2 : 4;
    for (int d = -r + 1; d < r; ++d) {
      EXPECT_EQ(image.at(320 + d, 200), (Rgb{0, 0, 255})) << d;
      EXPECT_EQ(image.at(320, 200 + d), (Rgb{0, 0, 255})) << d;
    }
  }
}

// The legend's six discs after arrow keys, with either palette.
struct LegendCase {
  const char* name;
  bool eightColour;
  const char* arrows;  // typed once the board runs
  Rgb discs[6];
};

constexpr Rgb k0{0, 0, 0};
const LegendCase kLegends[] = {
    {"Start", false, "", {{0, 0, 255}, {0, 170, 255}, k0, k0, k0, k0}},
    {"ThreeToFive", false, "right,right,up", {k0, k0, {0, 255, 255}, {0, 255, 170}, {0, 255, 0}, k0}},
    {"FiveAndSix", false, "right,right,right,right", {k0, k0, k0, k0, {0, 255, 0}, {255, 255, 0}}},
    {"EightStart", true, "", {{0, 0, 255}, {0, 255, 255}, k0, k0, k0, k0}},
    {"EightThreeAndFour", true, "right,right", {k0, k0, {0, 255, 0}, {255, 255, 0}, k0, k0}},
    {"EightFiveAndSix", true, "right,right,right,right", {k0, k0, k0, k0, {255, 0, 0}, {255, 0, 255}}},
};

void PrintTo(const LegendCase& c, std::ostream* out) { *out << c.name; }

class Legend : public ::testing::TestWithParam<LegendCase> {};

TEST_P(Legend, DiscsShowTheWindow) {
  const LegendCase& c = GetParam();
  std::vector<std::string> arguments{"--keys", std::string("0,@500") + (*c.arrows ? "," : "") + c.arrows, "--polls",
                                     "3000"};
  if (c.eightColour) arguments.push_back("--eight-colour");
  const Image image = Screenshot(arguments);
  ASSERT_TRUE(image.ok()) << image.error;
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE("disc " + std::to_string(i));
    const int x = 20 * i + 140;
    // Solid within the outline, which lies 7 pixels out.
    const std::pair<int, int> inside[] = {{0, 0}, {-5, 0}, {5, 0}, {0, -5}, {0, 5}, {3, 3}, {-3, -3}};
    for (const auto& [dx, dy] : inside) EXPECT_EQ(image.at(x + dx, 385 + dy), c.discs[i - 1]) << dx << "," << dy;
  }
  // The frame stays white whatever the palette.
  EXPECT_EQ(image.at(320, 6), kWhite);
  EXPECT_EQ(image.at(152, 200), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Palettes, Legend, ::testing::ValuesIn(kLegends),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

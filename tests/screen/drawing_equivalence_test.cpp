// DrawCircle and FloodFill keep what they learnt of earlier calls and take
// short cuts where the pixels allow; here they are held against the plain
// algorithms, pixel for pixel, over radii and positions up to and past the
// edges of the screen and over screens that do and do not allow the short
// cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "screen/graphics.h"
#include "screen_fixture.h"

namespace screen_test {
namespace {

using Plane = std::vector<std::uint8_t>;

void PlainPlot(Plane& p, int x, int y, std::uint8_t c) {
  if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) p[static_cast<std::size_t>(y * kScreenWidth + x)] = c;
}

// The midpoint circle, every point mirrored eight ways and clipped alone.
void PlainCircle(Plane& p, int cx, int cy, int r, std::uint8_t c) {
  int x = 0, y = r, d = 1 - r;
  while (x <= y) {
    PlainPlot(p, cx + x, cy + y, c), PlainPlot(p, cx - x, cy + y, c), PlainPlot(p, cx + x, cy - y, c);
    PlainPlot(p, cx - x, cy - y, c), PlainPlot(p, cx + y, cy + x, c), PlainPlot(p, cx - y, cy + x, c);
    PlainPlot(p, cx + y, cy - x, c), PlainPlot(p, cx - y, cy - x, c);
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

// Every pixel 4-connected to the seed over pixels other than the border takes
// the fill colour; a seed off the screen or of the border colour does nothing.
void PlainFill(Plane& p, int sx, int sy, std::uint8_t fill, std::uint8_t border) {
  if (sx < 0 || sx >= kScreenWidth || sy < 0 || sy >= kScreenHeight) return;
  std::vector<std::uint8_t> seen(p.size(), 0);
  std::vector<int> todo;
  const auto visit = [&](int x, int y) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
    const auto at = static_cast<std::size_t>(y * kScreenWidth + x);
    if (seen[at] || p[at] == border) return;
    seen[at] = 1;
    p[at] = fill;
    todo.push_back(static_cast<int>(at));
  };
  visit(sx, sy);
  while (!todo.empty()) {
    const int at = todo.back();
    todo.pop_back();
    const int x = at % kScreenWidth, y = at / kScreenWidth;
    visit(x - 1, y), visit(x + 1, y), visit(x, y - 1), visit(x, y + 1);
  }
}

struct EquivalenceTest : ScreenTest {
  Plane expected;

  // Whether page 0 matches `expected`, and whether every pixel that the last
  // call changed (from `before`) lies in the area the services report.
  void ExpectSame(const Plane& before, const char* what) {
    const ScreenRect area = TakeChangedArea(s).pixels;
    if (expected != s.display.pages[0]) {
      std::size_t first = 0;
      while (expected[first] == s.display.pages[0][first]) ++first;
      ADD_FAILURE() << what << ": first wrong pixel " << first % kScreenWidth << "," << first / kScreenWidth << " is "
                    << int(s.display.pages[0][first]) << ", plainly " << int(expected[first]);
    }
    int outside = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      const std::uint8_t* now = &s.display.pages[0][static_cast<std::size_t>(y * kScreenWidth)];
      const std::uint8_t* then = &before[static_cast<std::size_t>(y * kScreenWidth)];
      if (std::memcmp(now, then, kScreenWidth) == 0) continue;
      for (int x = 0; x < kScreenWidth; ++x)
        outside += now[x] != then[x] && (x < area.left || x > area.right || y < area.top || y > area.bottom);
    }
    EXPECT_EQ(outside, 0) << what << ": changed pixels outside the changed area";
  }

  void Circle(float cx, float cy, float radius, std::uint8_t c) {
    const Plane before = s.display.pages[0];
    PlainCircle(expected, RoundToPixel(cx), RoundToPixel(cy), RoundToPixel(radius), c);
    DrawCircle(m, cx, cy, radius, c);
    ExpectSame(before, "circle");
  }
  void Fill(float sx, float sy, std::uint8_t fill, std::int16_t border) {
    const Plane before = s.display.pages[0];
    PlainFill(expected, RoundToPixel(sx), RoundToPixel(sy), fill,
              border == -1 ? fill : static_cast<std::uint8_t>(border));
    FloodFill(m, sx, sy, fill, border);
    ExpectSame(before, "fill");
  }
  // A disc as DrawCell draws one: the outline, then the fill bounded by it.
  void Disc(float cx, float cy, float radius, std::uint8_t c) {
    Circle(cx, cy, radius, c);
    Fill(cx, cy, c, c);
  }
  // Both screens from the same start.
  void Start(const Plane& plane) {
    s.display.pages[0] = plane;
    expected = plane;
    TakeChangedArea(s);
  }
};

// The screens that the discs are drawn over.
enum class Ground {
  Empty,        // the short cuts hold
  SameColour,   // a disc of the colour already: the fill returns at once
  OtherColour,  // a disc of another colour: the fill repaints the inside
  Noise,        // pixels of every colour, the border's among them inside
  Broken,       // the outline loses a pixel before the fill, which leaks
  Wall,         // a wall of the border colour across the inside, beside the seed
};

Plane Noise() {
  Plane p(static_cast<std::size_t>(kScreenWidth * kScreenHeight));
  std::uint32_t state = 12345;
  for (auto& px : p) {
    state = state * 1103515245u + 12345u;
    px = static_cast<std::uint8_t>((state >> 16) % 16);
  }
  return p;
}

TEST_F(EquivalenceTest, DiscsOverRadiiPositionsAndScreens) {
  std::vector<float> radii;
  for (int r = 0; r <= 20; ++r) radii.push_back(static_cast<float>(r));
  // Ties to even, the ends of the cached sizes, and far beyond them.
  for (const float r : {0.5f, 1.5f, 2.5f, 3.5f, 4.49f, 31.0f, 32.0f, 63.5f, 64.0f, 64.4f, 64.5f, 65.0f, 100.0f, 250.0f})
    radii.push_back(r);
  const Plane empty(static_cast<std::size_t>(kScreenWidth * kScreenHeight), 0), noise = Noise();
  const Ground grounds[] = {Ground::Empty, Ground::SameColour, Ground::OtherColour,
                            Ground::Noise, Ground::Broken,     Ground::Wall};
  constexpr std::uint8_t c = 5, other = 3;
  for (const float radius : radii) {
    const int r = RoundToPixel(radius);
    const struct {
      int x, y;
    } centres[] = {
        {320, 200},                                                   // the middle
        {r, 200},      {639 - r, 200}, {320, r},     {320, 399 - r},  // touching an edge
        {r - 1, 200},  {640 - r, 200}, {320, r - 1}, {320, 400 - r},  // one pixel over it
        {0, 0},        {639, 399},                                    // on a corner
        {-r - 1, 200}, {200, 400 + r},                                // wholly off the screen
    };
    for (const auto& at : centres)
      for (const Ground ground : grounds) {
        SCOPED_TRACE(testing::Message() << "radius " << radius << " at " << at.x << "," << at.y << " ground "
                                        << static_cast<int>(ground));
        const auto x = static_cast<float>(at.x), y = static_cast<float>(at.y);
        Start(ground == Ground::Noise ? noise : empty);
        if (ground == Ground::SameColour) Disc(x, y, radius, c);
        if (ground == Ground::OtherColour) Disc(x, y, radius, other);
        Circle(x, y, radius, c);
        if (ground == Ground::Broken) {
          PlainPlot(s.display.pages[0], at.x + r, at.y, 0);
          PlainPlot(expected, at.x + r, at.y, 0);
        }
        for (int dy = -r; ground == Ground::Wall && dy <= r; ++dy) {
          PlainPlot(s.display.pages[0], at.x + 1, at.y + dy, c);
          PlainPlot(expected, at.x + 1, at.y + dy, c);
        }
        Fill(x, y, c, c);
      }
  }
}

TEST_F(EquivalenceTest, AGapAnywhereInTheOutline) {
  // A box of the border colour keeps each leak small.
  Plane boxed(static_cast<std::size_t>(kScreenWidth * kScreenHeight), 0);
  for (const int r : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 33, 64}) {
    const int cx = 320, cy = 200, edge = r + 3;
    std::fill(boxed.begin(), boxed.end(), 0);
    for (int d = -edge; d <= edge; ++d) {
      PlainPlot(boxed, cx + d, cy - edge, 6), PlainPlot(boxed, cx + d, cy + edge, 6);
      PlainPlot(boxed, cx - edge, cy + d, 6), PlainPlot(boxed, cx + edge, cy + d, 6);
    }
    Plane outline = boxed;
    PlainCircle(outline, cx, cy, r, 6);
    for (std::size_t gap = 0; gap < outline.size(); ++gap) {
      if (outline[gap] == boxed[gap]) continue;
      SCOPED_TRACE(testing::Message() << "radius " << r << ", gap at " << static_cast<int>(gap) % kScreenWidth - cx
                                      << "," << static_cast<int>(gap) / kScreenWidth - cy);
      Start(boxed);
      Circle(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(r), 6);
      s.display.pages[0][gap] = expected[gap] = 0;
      Fill(static_cast<float>(cx), static_cast<float>(cy), 6, 6);
      if (HasFailure()) return;
    }
  }
}

TEST_F(EquivalenceTest, FillsThatDoNotStartAtTheCentre) {
  const Plane empty(static_cast<std::size_t>(kScreenWidth * kScreenHeight), 0);
  for (const int r : {2, 4, 7, 12}) {
    for (const auto& [dx, dy] : {std::pair{1, 0}, {0, -1}, {-1, 1}, {r - 1, 0}, {0, r}, {r + 1, 0}}) {
      SCOPED_TRACE(testing::Message() << "radius " << r << " seed off by " << dx << "," << dy);
      Start(empty);
      Circle(300.0f, 150.0f, static_cast<float>(r), 6);
      Fill(static_cast<float>(300 + dx), static_cast<float>(150 + dy), 6, 6);
      // Fill and border apart: the marked fill, not the short cut.
      Start(empty);
      Circle(300.0f, 150.0f, static_cast<float>(r), 6);
      Fill(static_cast<float>(300 + dx), static_cast<float>(150 + dy), 2, 6);
    }
  }
}

TEST_F(EquivalenceTest, CirclesOfOtherRadiiBetweenOutlineAndFill) {
  // The fill sees only the pixels: a circle of another radius drawn last, or
  // several radii taking turns in the cache, change nothing of the result.
  const Plane empty(static_cast<std::size_t>(kScreenWidth * kScreenHeight), 0);
  Start(empty);
  const int radii[] = {4, 2, 7, 4, 9, 2, 2, 7};
  for (int i = 0; i < 8; ++i) Circle(static_cast<float>(40 + 60 * i), 100.0f, static_cast<float>(radii[i]), 4);
  Circle(50.0f, 300.0f, 20.0f, 4);
  for (int i = 0; i < 8; ++i) Fill(static_cast<float>(40 + 60 * i), 100.0f, 4, i % 2 == 0 ? -1 : 4);
  Fill(50.0f, 300.0f, 4, 4);
}

}  // namespace
}  // namespace screen_test

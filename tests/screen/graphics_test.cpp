/*
 * These tests run the screen drawing services on a fake machine and read the outcome straight from
 * its state: page pixels, palette entries, text cells and raised failure codes. Most tests prepare
 * the state, call one service, then compare pixels or a full copy taken beforehand. Expected
 * shapes come from independent arithmetic, such as distances to the true line or circle, or from
 * Reach, a plain flood walk that FloodFill is compared with. Loops over cases either wipe page 0
 * or build a new FakeMachine, so that no case sees what an earlier one left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "screen/graphics.h"
#include "screen/text.h"
#include "screen_fixture.h"

namespace screen_test {
namespace {

// The index is the palette entry and the value its start-up colour. Scribble overwrites entries 1
// and 7, so a reset has to bring back 0x00F and 0xFFF.
constexpr std::uint16_t kDefault16[16] = {0x000, 0x00F, 0x0F0, 0x0FF, 0xF00, 0xF0F, 0xFF0, 0xFFF,
                                          0x777, 0x00A, 0x0A0, 0x0AA, 0xA00, 0xA0A, 0xAA0, 0xAAA};
// With eight colours each entry starts as its own number, and the values stay within 0 to 7.
constexpr std::uint16_t kDefault8[8] = {0, 1, 2, 3, 4, 5, 6, 7};

struct GraphicsTest : ScreenTest {};
struct EightColourGraphicsTest : EightColourTest {};

// ---------------------------------------------------------------- rounding

TEST(RoundToPixelTest, NearestWithTiesToEven) {
  // The ties go to the even neighbour, so 2.5 and 1.5 both give 2 while 3.5 gives 4. The values
  // 2.4999998f and 2.5000002f are the floats next to 2.5 on either side, which shows that only an
  // exact tie gets this treatment.
  const struct {
    float value;
    std::int32_t pixel;
  } cases[] = {
      {2.5f, 2},   {3.5f, 4},     {-2.5f, -2},   {-3.5f, -4},   {0.5f, 0},       {-0.5f, 0},
      {1.5f, 2},   {104.5f, 104}, {105.5f, 106}, {639.5f, 640}, {2.4999998f, 2}, {2.5000002f, 3},
      {-3.7f, -4}, {7.0f, 7},     {0.0f, 0},     {-0.0f, 0},    {399.49f, 399},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToPixel(c.value), c.pixel) << c.value;
}

TEST(RoundToPixelTest, NotANumberFails) {
  // Infinities have no pixel either, so they must fail just as NaN does instead of reaching a
  // conversion to integer, which C++ leaves undefined for them.
  for (const float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()})
    EXPECT_EQ(FailureCode([&] { RoundToPixel(v); }), kIllegalFunctionCall) << v;
}

TEST_F(GraphicsTest, SingleCoordinatesBecomePixels) {
  // 104.5 rounds to 104 and 105.5 to 106, so the line covers three pixels. Cutting off the
  // fraction would end it at 105, and rounding halves up would start it at 105.
  DrawLine(m, 104.5f, 10.0f, 105.5f, 10.0f, 1);
  for (int x = 102; x <= 108; ++x) EXPECT_EQ(Pixel(x, 10), x >= 104 && x <= 106 ? 1 : 0) << x;
  DrawCircle(m, 160.5f, 385.5f, 2.5f, 2);  // centre (160, 386), radius 2
  for (const auto& [x, y] : {std::pair{158, 386}, {162, 386}, {160, 384}, {160, 388}}) EXPECT_EQ(Pixel(x, y), 2);
  // -0.5 is a tie that goes to 0. Colour 7 is nowhere on the page, so nothing bounds this fill.
  FloodFill(m, -0.5f, -0.5f, 3, 7);  // the seed (0, 0) is on the screen
  EXPECT_EQ(Pixel(0, 0), 3);
}

// ------------------------------------------------------------ screen mode

// Something on every layer that a change of mode would clear or reset.
void Scribble(MachineState& s) {
  // With 640 pixels to a row, index 1234 is pixel (594, 1) and, on the other page, 4321 is (481,
  // 6). The last pixel of page 0 is set too, so a clear that stops short is noticed.
  s.display.pages[0][1234] = 5;
  s.display.pages[1][4321] = 6;
  s.display.pages[0][static_cast<std::size_t>(kScreenWidth * kScreenHeight - 1)] = 3;
  // The diagonal puts one 'A' in each text row, including row 25, where it lands in column 25.
  for (int r = 0; r < kTextRows; ++r) s.display.text[r][r] = TextCell{'A', 7, 0};
  s.display.cursorRow = 12;
  s.display.cursorColumn = 34;
  // These values differ from the start-up ones (0x00F, 0xFFF and foreground 7), so a reset can be
  // told from no change.
  s.display.palette[1] = 0x123;
  s.display.palette[7] = 0;
  s.display.foregroundColour = 4;
}

struct ScreenModeTest : ScreenTest {
  // SetUp runs before each test body, so a copy of the state taken in the body already holds the
  // scribbles.
  void SetUp() override { Scribble(s); }
};

TEST_F(ScreenModeTest, EqualSettingsChangeNothing) {
  // This is a full copy, not a reference. The fixture's s refers to the live state inside m and
  // would follow the change.
  const MachineState before = s;
  SetScreenMode(m, 0, 1, 0, 0);  // the start-up settings on 16-colour hardware
  ExpectSameScreen(before, s);
}

TEST_F(ScreenModeTest, PageChangeKeepsTheScreen) {
  const MachineState before = s;
  // Only the two page numbers differ from the settings in force. ExpectSameScreen compares those
  // numbers as well, so the layers that must survive are checked one by one here.
  SetScreenMode(m, 0, 1, 1, 1);
  EXPECT_EQ(s.display.activePage, 1);
  EXPECT_EQ(s.display.displayPage, 1);
  EXPECT_TRUE(before.display.pages[0] == s.display.pages[0]);
  EXPECT_TRUE(before.display.pages[1] == s.display.pages[1]);
  EXPECT_EQ(s.display.palette[1], 0x123);
  EXPECT_EQ(s.display.foregroundColour, 4);
  EXPECT_EQ(s.display.cursorRow, 12);
}

TEST_F(ScreenModeTest, ChangeOfColourModeResetsTheScreen) {
  // The order matters: the machine starts in colour mode 1, and each row asks for a mode other
  // than the one before it (1 to 3, 0, 2, then 1). A repeated mode would count as equal settings
  // and reset nothing.
  const struct {
    std::int16_t colourMode;
    int entries;
    const std::uint16_t* palette;
  } cases[] = {{3, 16, kDefault16}, {0, 8, kDefault8}, {2, 16, kDefault16}, {1, 16, kDefault16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colourMode);
    // The previous pass wiped the marks, so they are put back before each change.
    Scribble(s);
    s.display.text[24][5] = TextCell{'Z', 7, 0};
    SetScreenMode(m, 0, c.colourMode, 0, 0);
    EXPECT_EQ(s.display.colourMode, c.colourMode);
    // CountPixels takes the colour first and the page second, so these two lines check that both
    // pages are entirely colour 0, not just the active one.
    EXPECT_EQ(CountPixels(0, 0), kScreenWidth * kScreenHeight);
    EXPECT_EQ(CountPixels(0, 1), kScreenWidth * kScreenHeight);
    for (int r = 0; r < kTextRows - 1; ++r)
      for (int col = 0; col < kTextColumns; ++col) EXPECT_EQ(s.display.text[r][col].code, ' ');
    // Row 25 lies below the text window.
    EXPECT_EQ(s.display.text[24][24].code, 'A');
    EXPECT_EQ(s.display.text[24][5].code, 'Z');
    // The cursor counts from 1, while the text array counts from 0.
    EXPECT_EQ(s.display.cursorRow, 1);
    EXPECT_EQ(s.display.cursorColumn, 1);
    // In colour mode 0 only the first eight entries are compared.
    for (int i = 0; i < c.entries; ++i) EXPECT_EQ(s.display.palette[i], c.palette[i]) << "entry " << i;
    EXPECT_EQ(s.display.foregroundColour, 7);
  }
}

TEST_F(ScreenModeTest, BadValuesFailAndChangeNothing) {
  // Each row has exactly one bad value, one step outside what is accepted, and keeps the others
  // valid, so each of the four arguments is shown to be checked by itself.
  const struct {
    std::int16_t mode, colourMode, activePage, displayPage;
  } cases[] = {
      {1, 1, 0, 0}, {-1, 1, 0, 0}, {0, 4, 0, 0}, {0, -1, 0, 0},
      {0, 1, 2, 0}, {0, 1, -1, 0}, {0, 1, 0, 2}, {0, 1, 0, -1},
  };
  // One copy serves all the rows, because no failed call may change the state. A change would show
  // up in its own row and in the later ones.
  const MachineState before = s;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << "," << c.colourMode << "," << c.activePage << "," << c.displayPage);
    EXPECT_EQ(FailureCode([&] { SetScreenMode(m, c.mode, c.colourMode, c.activePage, c.displayPage); }),
              kIllegalFunctionCall);
    ExpectSameScreen(before, s);
  }
}

struct EightColourModeTest : EightColourTest {
  void SetUp() override { Scribble(s); }
};

TEST_F(EightColourModeTest, SixteenColoursFailWithoutTheCapability) {
  const MachineState before = s;
  // Mode 0 is the one colour mode that works on this hardware, and it is in force from the start.
  for (const int colourMode : {1, 2, 3}) {
    SCOPED_TRACE(colourMode);
    EXPECT_EQ(FailureCode([&] { SetScreenMode(m, 0, static_cast<std::int16_t>(colourMode), 0, 0); }),
              kIllegalFunctionCall);
    ExpectSameScreen(before, s);
  }
  // The fallback's own call then finds the settings in force already.
  SetScreenMode(m, 0, 0, 0, 0);
  ExpectSameScreen(before, s);
}

TEST_F(EightColourGraphicsTest, StartsWithEightDigitalColours) {
  EXPECT_EQ(s.display.colourMode, 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s.display.palette[i], kDefault8[i]);
}

// ---------------------------------------------------------------- palette

TEST_F(GraphicsTest, SetPaletteEntryRanges) {
  // With 16 colours, entries run from 0 to 15 and colours from 0 to 4095 (0xFFF). With eight, both
  // run from 0 to 7. The lowest colour tested as bad is -2, because -1 is accepted and means keep
  // the entry.
  const struct {
    bool sixteen;
    std::int16_t entry;
    std::int32_t colour;
    bool ok;
  } cases[] = {
      {true, 0, 0, true},    {true, 15, 4095, true}, {true, 3, 0x0AF, true}, {true, 16, 0, false},
      {true, -1, 0, false},  {true, 0, 4096, false}, {true, 0, -2, false},   {false, 7, 7, true},
      {false, 2, 3, true},   {false, 8, 0, false},   {false, 0, 8, false},   {false, 0, -2, false},
      {false, -1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sixteen << " entry " << c.entry << " colour " << c.colour);
    // Each row gets its own machine, as the rows switch between the two kinds of hardware and the
    // accepted ones change the palette.
    FakeMachine fresh(c.sixteen);
    const MachineState before = fresh.state;
    const std::int16_t code = FailureCode([&] { SetPaletteEntry(fresh, c.entry, c.colour); });
    if (c.ok) {
      EXPECT_EQ(code, 0);
      // The entry is used as an index only in this branch, where it is known to be in range.
      EXPECT_EQ(fresh.state.display.palette[c.entry], c.colour);
    } else {
      EXPECT_EQ(code, kIllegalFunctionCall);
      ExpectSameScreen(before, fresh.state);
    }
  }
}

TEST_F(GraphicsTest, SetPaletteEntryMinusOneLeavesTheEntry) {
  // The entry keeps what it held, here the start-up value 0xF00 from kDefault16.
  SetPaletteEntry(m, 4, -1);
  EXPECT_EQ(s.display.palette[4], 0xF00);
  FakeMachine eight(false);
  SetPaletteEntry(eight, 7, -1);
  EXPECT_EQ(eight.state.display.palette[7], 7);
}

TEST_F(GraphicsTest, LoadPaletteTakesEveryEntryFromFirstOn) {
  // Twenty elements read from index 4 leave exactly the 16 that are needed. Element 4 holds 0x104
  // and goes to entry 0, and element 19 holds 0x113 and goes to entry 15.
  std::vector<std::int16_t> table(20);
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::int16_t>(0x100 + i);
  LoadPalette(m, table, 4);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.display.palette[i], 0x104 + i);
  LoadPalette(m, std::vector<std::int16_t>(16, 4095), 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.display.palette[i], 4095);
}

TEST_F(GraphicsTest, LoadPaletteMinusOneKeepsBlackWhiteAndGrey) {
  std::vector<std::int16_t> table(16, 0x123);
  // In a table, -1 means the same as in SetPaletteEntry: the entry keeps its colour. On a new
  // machine entries 0, 7 and 8 still hold their start-up colours.
  table[0] = table[7] = table[8] = -1;
  LoadPalette(m, table, 0);
  EXPECT_EQ(s.display.palette[0], 0x000);
  EXPECT_EQ(s.display.palette[7], 0xFFF);
  EXPECT_EQ(s.display.palette[8], 0x777);
  for (const int i : {1, 6, 9, 15}) EXPECT_EQ(s.display.palette[i], 0x123);
}

TEST_F(GraphicsTest, LoadPaletteChecksEverythingBeforeChangingAnything) {
  // Builds a table of 0x321 with one element replaced. An index past the end, such as 99, replaces
  // nothing and leaves the table uniform.
  const auto table = [](std::size_t size, std::size_t at, std::int16_t value) {
    std::vector<std::int16_t> t(size, 0x321);
    if (at < size) t[at] = value;
    return t;
  };
  // What counts is the number of elements from first on: 16 elements read from index 1 leave only
  // 15 and are too few for 16 colours.
  const struct {
    const char* why;
    bool sixteen;
    std::vector<std::int16_t> table;
    std::int16_t first;
  } cases[] = {
      {"too short", true, table(15, 99, 0), 0},
      {"too short from first on", true, table(16, 99, 0), 1},
      {"first before the table", true, table(16, 99, 0), -1},
      {"the last element is bad", true, table(16, 15, 4096), 0},
      {"below -1", true, table(16, 9, -2), 0},
      {"eight colours need eight elements", false, table(7, 99, 0), 0},
      {"not a digital colour", false, table(8, 7, 8), 0},
      {"the last of eight from first on", false, table(10, 9, 8), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeMachine fresh(c.sixteen);
    const MachineState before = fresh.state;
    EXPECT_EQ(FailureCode([&] { LoadPalette(fresh, c.table, c.first); }), kIllegalFunctionCall);
    // Had entries been stored while the table was still being checked, those before the bad
    // element would differ here.
    ExpectSameScreen(before, fresh.state);
  }
  // Elements before first are no entries and are not checked.
  LoadPalette(m, table(17, 0, 4096), 1);
  // Entry 0 takes element 1, so the 17 elements give exactly 16 entries and the 4096 at index 0 is
  // never looked at.
  EXPECT_EQ(s.display.palette[0], 0x321);
}

TEST_F(EightColourGraphicsTest, LoadPaletteTakesEightElements) {
  // Reading starts at index 1, so the 9, which is no digital colour, is skipped. Entry 6 meets the
  // -1 and keeps its start-up value 6, which is why 6 appears twice in the expected list.
  const std::vector<std::int16_t> table = {9, 7, 6, 5, 4, 3, 2, -1, 0};
  LoadPalette(m, table, 1);
  const std::uint16_t expected[8] = {7, 6, 5, 4, 3, 2, 6, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s.display.palette[i], expected[i]) << "entry " << i;
}

// ------------------------------------------------------------------ lines

struct Line {
  // The ends as they are passed to DrawLine, before any rounding.
  float x1, y1, x2, y2;
};

// Every pixel of colour `c` on page 0.
std::vector<std::pair<int, int>> PixelsOf(const MachineState& s, std::uint8_t c) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (s.display.pages[0][static_cast<std::size_t>(y * kScreenWidth + x)] == c) out.emplace_back(x, y);
  return out;
}

TEST_F(GraphicsTest, DrawLineIsThinAndIncludesBothEnds) {
  // The rows cover both directions, flat, upright, diagonal, shallow and steep lines, a single
  // point, and ends that need rounding.
  const Line cases[] = {
      {10, 20, 15, 20},
      {15, 20, 10, 20},
      {30, 5, 30, 40},
      {0, 0, 5, 5},
      {7, 7, 7, 7},
      {0, 0, 10, 3},
      {10, 3, 0, 0},
      {100, 50, 97, 90},
      {639, 399, 0, 0},
      {320, 10, 20, 11},
      {104.5f, 10.0f, 105.5f, 10.0f},
      {2.5f, 3.5f, 200.5f, 121.5f},
      {600, 300, 601, 399},
  };
  for (const Line& l : cases) {
    SCOPED_TRACE(testing::Message() << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2);
    std::fill(s.display.pages[0].begin(), s.display.pages[0].end(), 0);
    DrawLine(m, l.x1, l.y1, l.x2, l.y2, 2);
    // The expected ends go through RoundToPixel, whose own results are pinned down by the tests at
    // the top.
    const int x1 = RoundToPixel(l.x1), y1 = RoundToPixel(l.y1);
    const int x2 = RoundToPixel(l.x2), y2 = RoundToPixel(l.y2);
    EXPECT_EQ(Pixel(x1, y1), 2);
    EXPECT_EQ(Pixel(x2, y2), 2);
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const auto pixels = PixelsOf(s, 2);
    // From (0, 0) to (10, 3) the longer axis has 10 steps, so 11 pixels are expected. A single
    // point gives 0 + 1.
    EXPECT_EQ(static_cast<int>(pixels.size()), std::max(dx, dy) + 1);
    // One pixel per step along the major axis, each within half a pixel of
    // the true line.
    const double length = std::hypot(dx, dy);
    for (const auto& [x, y] : pixels) {
      // A single point has no direction, and its zero length would be divided by below.
      if (length == 0) continue;
      // The cross product divided by the length is the distance of the pixel at right angles to
      // the line.
      const double off = std::abs(double(x2 - x1) * (y1 - y) - double(x1 - x) * (y2 - y1)) / length;
      const double major = std::max(dx, dy) / length;  // turns the distance into a minor-axis offset
      // Take pixel (5, 1) on the line from (0, 0) to (10, 3). The true height at x = 5 is 1.5, and
      // the sum gives 5 / 10 = 0.5, just allowed. The 1e-9 takes up floating-point error in such
      // ties.
      EXPECT_LE(off / major, 0.5 + 1e-9) << x << "," << y;
    }
  }
}

TEST_F(GraphicsTest, DrawLineIsClippedToTheScreen) {
  // The counts are the pixels left on the screen. From x = -10 to 10 only 0 to 10 remain, which is
  // 11, and from (-5, -5) to (5, 5) the six diagonal pixels 0 to 5 remain. The last row starts and
  // ends a million pixels out and still covers all 640 columns.
  const struct {
    Line line;
    int pixels;
  } cases[] = {
      {{-10, 5, 10, 5}, 11},          {{630, 399, 650, 399}, 10}, {{5, -20, 5, 3}, 4},
      {{-50, -5, -1, -100}, 0},       {{700, 0, 900, 399}, 0},    {{-5, -5, 5, 5}, 6},
      {{-1e6f, 200, 1e6f, 200}, 640},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line.x1 << "," << c.line.y1 << " - " << c.line.x2 << "," << c.line.y2);
    std::fill(s.display.pages[0].begin(), s.display.pages[0].end(), 0);
    DrawLine(m, c.line.x1, c.line.y1, c.line.x2, c.line.y2, 1);
    EXPECT_EQ(CountPixels(1), c.pixels);
  }
}

TEST_F(GraphicsTest, DrawingColours) {
  // -1 is the foreground colour, which the text colour sets.
  SetTextColour(m, 3);
  DrawLine(m, 0, 0, 9, 0, -1);
  EXPECT_EQ(CountPixels(3), 10);
  // The braces pass the centre as 16-bit integers, while other tests pass it as floats.
  DrawCircle(m, std::int16_t{100}, std::int16_t{100}, 5.0f, -1);
  EXPECT_EQ(Pixel(105, 100), 3);
  // Colour 15 is bad only on the eight-colour machine. The lowest bad value is -2, since -1 stands
  // for the foreground colour.
  const struct {
    bool sixteen;
    std::int16_t colour;
  } bad[] = {{true, 16}, {true, -2}, {false, 8}, {false, 15}, {false, -2}};
  for (const auto& c : bad) {
    SCOPED_TRACE(testing::Message() << c.sixteen << " colour " << c.colour);
    FakeMachine fresh(c.sixteen);
    const MachineState clean = fresh.state;
    EXPECT_EQ(FailureCode([&] { DrawLine(fresh, 0, 0, 10, 10, c.colour); }), kIllegalFunctionCall);
    EXPECT_EQ(FailureCode([&] { DrawCircle(fresh, 50.0f, 50.0f, 5.0f, c.colour); }), kIllegalFunctionCall);
    EXPECT_EQ(FailureCode([&] { FloodFill(fresh, 50.0f, 50.0f, c.colour, 1); }), kIllegalFunctionCall);
    // The border is checked like the fill colour, so both positions are tried.
    EXPECT_EQ(FailureCode([&] { FloodFill(fresh, 50.0f, 50.0f, 1, c.colour); }), kIllegalFunctionCall);
    ExpectSameScreen(clean, fresh.state);
  }
}

// ---------------------------------------------------------------- circles

// The pixels of a 4-connected walk from (x, y) over pixels other than
// `border`, as a mask; the walk stays on the screen.
std::vector<bool> Reach(const MachineState& s, int x, int y, std::uint8_t border) {
  // The walk keeps its own list of pending pixels instead of recursing, which could go 256,000
  // calls deep on an open page.
  std::vector<bool> seen(static_cast<std::size_t>(kScreenWidth * kScreenHeight), false);
  const std::uint8_t* plane = s.display.pages[0].data();
  std::vector<int> todo;
  const auto visit = [&](int px, int py) {
    // The range check must come before the index is used. It also means that a start off the
    // screen gives an empty mask.
    if (px < 0 || px >= kScreenWidth || py < 0 || py >= kScreenHeight) return;
    const int at = py * kScreenWidth + px;
    if (seen[static_cast<std::size_t>(at)] || plane[at] == border) return;
    // A pixel is marked when it is queued, not when it is taken out, so it enters the list at most
    // once.
    seen[static_cast<std::size_t>(at)] = true;
    todo.push_back(at);
  };
  visit(x, y);
  while (!todo.empty()) {
    const int at = todo.back();
    todo.pop_back();
    const int px = at % kScreenWidth, py = at / kScreenWidth;
    // Diagonal neighbours are left out, so an outline whose pixels touch only at their corners
    // still holds the walk in.
    visit(px - 1, py), visit(px + 1, py), visit(px, py - 1), visit(px, py + 1);
  }
  return seen;
}

TEST_F(GraphicsTest, CircleOfRadiusSevenAroundAnIntegerCentre) {
  DrawCircle(m, std::int16_t{160}, std::int16_t{385}, 7.0f, 5);
  for (const auto& [x, y] : {std::pair{153, 385}, {167, 385}, {160, 378}, {160, 392}}) EXPECT_EQ(Pixel(x, y), 5);
  // Nothing else along the axes.
  for (int d = -9; d <= 9; ++d) {
    // The two outline pixels on each axis are skipped. The rest of the range covers the centre,
    // the inside and two pixels beyond the outline.
    if (std::abs(d) == 7) continue;
    EXPECT_EQ(Pixel(160 + d, 385), 0) << d;
    EXPECT_EQ(Pixel(160, 385 + d), 0) << d;
  }
}

TEST_F(GraphicsTest, CircleOutlinesAreRoundSymmetricAndClosed) {
  // Radii round as coordinates do: 7.5 and 8.5 both become 8, and 12.25 becomes 12. Each circle
  // fits on the screen, the largest spanning rows 1 to 399, so the mirrored lookups below stay on
  // the page.
  const struct {
    float cx, cy, radius;
  } cases[] = {
      {320, 200, 0},    {320, 200, 1},  {320, 200, 2},   {320, 200, 3},   {100, 100, 7.5f},
      {100, 100, 8.5f}, {200, 200, 30}, {320, 200, 100}, {320, 200, 199}, {100.5f, 200.5f, 12.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy << " r " << c.radius);
    std::fill(s.display.pages[0].begin(), s.display.pages[0].end(), 0);
    DrawCircle(m, c.cx, c.cy, c.radius, 6);
    const int cx = RoundToPixel(c.cx), cy = RoundToPixel(c.cy), r = RoundToPixel(c.radius);
    int count = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        if (Pixel(x, y) != 6) continue;
        ++count;
        const int dx = x - cx, dy = y - cy;
        EXPECT_LT(std::abs(std::hypot(dx, dy) - r), 1.0) << x << "," << y;
        // Mirrored about both axes and both diagonals.
        EXPECT_EQ(Pixel(cx - dx, cy + dy), 6);
        EXPECT_EQ(Pixel(cx + dx, cy - dy), 6);
        // Swapping dx and dy mirrors about one diagonal. The other follows by combining this with
        // the two mirrors above.
        EXPECT_EQ(Pixel(cx + dy, cy + dx), 6);
      }
    // On an empty page the loop would have compared nothing and passed.
    EXPECT_GE(count, 1);
    for (const auto& [x, y] : {std::pair{cx + r, cy}, {cx - r, cy}, {cx, cy + r}, {cx, cy - r}})
      EXPECT_EQ(Pixel(x, y), 6);
    // Radius 0 is a single dot with no inside to get out of.
    if (r >= 1) {
      // No 4-connected way out from the centre: the outline is closed.
      const auto inside = Reach(s, cx, cy, 6);
      // This is the pixel just left of the leftmost outline pixel.
      EXPECT_FALSE(inside[static_cast<std::size_t>(cy * kScreenWidth + cx - r - 1)]);
      EXPECT_FALSE(inside[0]);
    }
  }
}

// Each circle has its own colour, as the page is not wiped in between. Expected pixels are centre
// plus or minus radius: -5 + 10 = 5 and 639 - 300 = 339.
TEST_F(GraphicsTest, CirclesAtTheEdgeAreClipped) {
  DrawCircle(m, 0.0f, 0.0f, 10.0f, 1);
  EXPECT_EQ(Pixel(10, 0), 1);
  EXPECT_EQ(Pixel(0, 10), 1);
  DrawCircle(m, std::int16_t{-5}, std::int16_t{200}, 10.0f, 2);
  EXPECT_EQ(Pixel(5, 200), 2);
  DrawCircle(m, std::int16_t{639}, std::int16_t{399}, 300.0f, 3);
  EXPECT_EQ(Pixel(339, 399), 3);
  DrawCircle(m, std::int16_t{-5000}, std::int16_t{-5000}, 3.0f, 4);
  EXPECT_EQ(CountPixels(4), 0);
}

TEST_F(GraphicsTest, NegativeOrNotANumberRadiusFails) {
  const MachineState before = s;
  // -0.25 would round to 0, which is a valid radius, so the sign has to be tested before rounding.
  for (const float r : {-1.0f, -0.25f, -7.0f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(FailureCode([&] { DrawCircle(m, 100.0f, 100.0f, r, 1); }), kIllegalFunctionCall) << r;
    EXPECT_EQ(FailureCode([&] { DrawCircle(m, std::int16_t{100}, std::int16_t{100}, r, 1); }), kIllegalFunctionCall);
  }
  ExpectSameScreen(before, s);
}

// ------------------------------------------------------------- flood fill

struct FloodFillTest : ScreenTest {
  // The outline of the rectangle (x1, y1)-(x2, y2) in colour c.
  void Box(int x1, int y1, int x2, int y2, std::int16_t c) {
    const auto f = [](int v) { return static_cast<float>(v); };
    // Each side starts at the corner where the last one ended. DrawLine includes both ends, so the
    // corners leave no gap.
    DrawLine(m, f(x1), f(y1), f(x2), f(y1), c);
    DrawLine(m, f(x2), f(y1), f(x2), f(y2), c);
    DrawLine(m, f(x2), f(y2), f(x1), f(y2), c);
    DrawLine(m, f(x1), f(y2), f(x1), f(y1), c);
  }

  // Fills from (x, y) and checks that exactly the region a 4-connected walk
  // over non-border pixels reaches took the fill colour, and nothing else
  // changed.
  void ExpectFillsExactly(int x, int y, std::uint8_t fill, std::uint8_t border) {
    // The region has to be worked out before the fill, which overwrites the pixels the walk reads.
    const auto region = Reach(s, x, y, border);
    std::vector<std::uint8_t> expected = s.display.pages[0];
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (region[i]) expected[i] = fill;
    FloodFill(m, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), fill, border);
    // Wrong pixels are counted and only the first is remembered, so a bad fill gives one message
    // instead of thousands.
    std::size_t wrong = 0, first = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (expected[i] != s.display.pages[0][i] && wrong++ == 0) first = i;
    EXPECT_EQ(wrong, 0u) << "first wrong pixel " << first % kScreenWidth << "," << first / kScreenWidth << " is "
                         << int(s.display.pages[0][first]) << ", expected " << int(expected[first]);
  }
};

TEST_F(FloodFillTest, FillsExactlyTheInsideOfAClosedOutline) {
  DrawCircle(m, std::int16_t{300}, std::int16_t{200}, 40.0f, 7);
  ExpectFillsExactly(300, 200, 4, 7);
  Box(10, 10, 60, 30, 7);
  ExpectFillsExactly(11, 11, 7, 7);  // fill and border alike, as the frame is filled
  // These three pixels lie just outside the left, right and bottom sides of the box.
  EXPECT_EQ(Pixel(9, 10), 0);
  EXPECT_EQ(Pixel(61, 30), 0);
  EXPECT_EQ(Pixel(35, 31), 0);
}

TEST_F(FloodFillTest, BorderMinusOneIsTheFillColour) {
  Box(100, 100, 120, 110, 5);
  FloodFill(m, std::int16_t{110}, std::int16_t{105}, 5, -1);
  for (int y = 100; y <= 110; ++y)
    for (int x = 100; x <= 120; ++x) EXPECT_EQ(Pixel(x, y), 5);
  // The box is 21 by 11 pixels with its outline. A larger count would mean that the fill had
  // leaked.
  EXPECT_EQ(CountPixels(5), 21 * 11);
}

TEST_F(FloodFillTest, SeedsThatChangeNothing) {
  Box(100, 100, 120, 110, 5);
  Pixel(300, 300) = 2;
  // Seeds off the screen are not errors: -0.6 rounds to -1 and misses the screen, unlike the -0.5
  // tested earlier. The last row lies far beyond the 16-bit range.
  const struct {
    float x, y;
    std::int16_t fill, border;
  } cases[] = {
      {100, 100, 3, 5},  // on the border
      {110, 105, 0, 0},  // already the border colour, which is the fill
      {300, 300, 2, -1},   {-1, 5, 3, 5},    {640, 0, 3, 5},    {0, 400, 3, 5},
      {5, -1, 3, 5},       {-0.6f, 5, 3, 5}, {639.5f, 0, 3, 5},  // rounds to 640
      {-3e7f, 3e7f, 3, 5},
  };
  const MachineState before = s;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " fill " << c.fill << " border " << c.border);
    // A result of 0 means that no Failure was raised.
    EXPECT_EQ(FailureCode([&] { FloodFill(m, c.x, c.y, c.fill, c.border); }), 0);
    ExpectSameScreen(before, s);
  }
}

TEST_F(FloodFillTest, FillColourInsideTheRegionIsStillFilledAndBounded) {
  Box(50, 50, 250, 150, 7);
  // Pixels of the fill colour inside and outside, and of other colours,
  // including a closed ring of the fill colour round part of the inside.
  for (int i = 0; i < 40; ++i) {
    // These dots fall at x = 60 to 216 and y = 60 to 120, all inside the box.
    Pixel(60 + 4 * i, 60 + (i % 7) * 10) = 4;
    Pixel(60 + 4 * i, 61 + (i % 5) * 10) = static_cast<std::uint8_t>(1 + i % 3);
    Pixel(10 + i, 200) = 4;
  }
  DrawCircle(m, std::int16_t{200}, std::int16_t{100}, 20.0f, 4);
  DrawLine(m, 51, 100, 249, 100, 4);  // a wall of the fill colour across the whole box
  // The seed is above the wall, so a fill that stopped at pixels of its own colour would never
  // reach the lower half.
  ExpectFillsExactly(55, 55, 4, 7);
  for (int y = 51; y < 150; ++y)
    for (int x = 51; x < 250; ++x) EXPECT_EQ(Pixel(x, y), 4) << x << "," << y;
  for (int i = 0; i < 40; ++i) EXPECT_EQ(Pixel(10 + i, 200), 4);
  // Colours end at 15, so a larger value would be something the fill left behind. ASSERT stops at
  // the first one.
  for (const std::uint8_t p : s.display.pages[0]) ASSERT_LT(p, 16);
}

TEST_F(FloodFillTest, TheWholeScreen) {
  ExpectFillsExactly(320, 200, 3, 7);
  EXPECT_EQ(CountPixels(3), kScreenWidth * kScreenHeight);
  std::fill(s.display.pages[0].begin(), s.display.pages[0].end(), 0);
  ExpectFillsExactly(0, 399, 9, 9);
  EXPECT_EQ(CountPixels(9), kScreenWidth * kScreenHeight);
}

TEST_F(FloodFillTest, PatternsThatNeedManyPendingSeeds) {
  // Each pattern function says where the border pixels (colour 7) go. In the maze, row 1 is open
  // only at x = 639 and row 3 only at x = 0, so the fill has to run back and forth across the full
  // width.
  const struct {
    const char* name;
    bool (*border)(int x, int y);
    std::uint8_t fill;
  } patterns[] = {
      // A grid of single border dots: every row of gaps leaves one pending
      // seed per column.
      {"dots", [](int x, int y) { return x % 2 == 1 && y % 2 == 1; }, 4},
      {"dots, fill is border", [](int x, int y) { return x % 2 == 1 && y % 2 == 1; }, 7},
      // Teeth from the top, open only along the bottom row.
      {"comb", [](int x, int y) { return x % 2 == 1 && y < kScreenHeight - 1; }, 4},
      // A serpentine maze: walls across every other row, open at
      // alternate ends.
      {"maze", [](int x, int y) { return y % 2 == 1 && (((y / 2) % 2 == 0) ? x < kScreenWidth - 1 : x > 0); }, 4},
      {"sparse dots", [](int x, int y) { return x % 4 == 3 && y % 3 == 2; }, 4},
  };
  for (const auto& p : patterns) {
    SCOPED_TRACE(p.name);
    // Between the walls, a checkerboard of pixels already of the fill colour.
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        Pixel(x, y) = p.border(x, y) ? 7 : ((x + y) % 2 == 0 && p.fill == 4 ? 4 : 0);
    // Pixel (0, 0) is not a border pixel in any of the patterns, so the seed always starts a fill.
    ExpectFillsExactly(0, 0, p.fill, 7);
    for (const std::uint8_t px : s.display.pages[0]) ASSERT_LT(px, 16);
  }
}

TEST_F(FloodFillTest, FillsTheActivePage) {
  // Only the active page changes, so nothing is cleared. The shown page stays 0 and must remain
  // untouched by the fill.
  SetScreenMode(m, 0, 1, 1, 0);
  FloodFill(m, std::int16_t{1}, std::int16_t{1}, 2, 7);
  EXPECT_EQ(CountPixels(2, 1), kScreenWidth * kScreenHeight);
  EXPECT_EQ(CountPixels(0, 0), kScreenWidth * kScreenHeight);
}

}  // namespace
}  // namespace screen_test

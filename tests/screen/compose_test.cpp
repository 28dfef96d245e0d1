/*
 * Checks how text and graphics are merged into one RGB picture, by setting cells, pages and
 * palette directly in a MachineState and comparing the composed buffer pixel by pixel. The fixture
 * supplies a patterned graphics page and the colour expected to show through wherever text leaves
 * a pixel free. Single cells come first, then double-byte characters, full coverage and the choice
 * of page. The later tests hold the functions against each other: the two blink phases against
 * TextBlinks and BlinkingCells, and partial composition against the whole screen.
 */
#include "screen/compose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "screen/font.h"
#include "screen/machine.h"
#include "screen/palette.h"

namespace {

// Indexed by the low three bits of a text attribute: 1 lights blue, 2 green and 4 red, so 5 is
// 0xFF00FF.
constexpr std::uint32_t kTextRgb[8] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Graphics with a different colour in neighbouring pixels and a palette far
// from the digital colours, so that a pixel tells where it came from.
class ComposeTest : public ::testing::Test {
 protected:
  MachineState state{true};
  // One value per pixel, row after row. It must have the full screen size from the start, because
  // the composing functions get only a bare pointer to it.
  std::vector<std::uint32_t> rgb = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);

  ComposeTest() {
    state.display.colourMode = 3;
    // The factor is odd, so the sixteen entries all differ within 12 bits: entry 0 is 0x135 and
    // entry 15 wraps to 0x350.
    for (int i = 0; i < 16; ++i) state.display.palette[i] = static_cast<std::uint16_t>((0x135 * (i + 1)) & 0xFFF);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        state.display.pages[0][static_cast<std::size_t>(y * kScreenWidth + x)] =
            static_cast<std::uint8_t>((x + 3 * y) % 16);
  }

  // Looks at page 0 only, so it suits tests that leave that page displayed.
  std::uint32_t behind(int x, int y) const {
    return EntryRgb(state, state.display.pages[0][static_cast<std::size_t>(y * kScreenWidth + x)]);
  }
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * kScreenWidth + x)]; }

  // Every pixel of the screen: in cell (row, column), counted from 0, bit
  // set in `pattern` shows `colour`; everything else shows the graphics.
  // Returns the number of wrong pixels.
  int wrongPixels(int row, int column, const std::uint8_t* pattern, std::uint32_t colour) const {
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        // A cell is 8 pixels wide and 16 high: row 24, column 54 starts at pixel (432, 384).
        const bool inCell = y / 16 == row && x / 8 == column;
        // The top bit of a pattern byte is the leftmost pixel. A null pattern means that the cell
        // shows only graphics.
        const bool set = inCell && pattern && (pattern[y % 16] >> (7 - x % 8) & 1);
        wrong += at(x, y) != (set ? colour : behind(x, y));
      }
    return wrong;
  }
};

TEST_F(ComposeTest, OneCellInEachAttributeAndPhase) {
  // Glyph paints the set bits in the text colour, Inverted the clear ones, and Nothing leaves the
  // graphics alone.
  enum class Shows { Glyph, Inverted, Nothing };
  struct Case {
    std::uint16_t code;
    // The low three bits are the colour, 8 is reverse video and 16 blinking: 28 is 16 + 8 + 4,
    // blinking reverse red.
    std::uint8_t attribute;
    BlinkPhase phase;
    Shows shows;
    int row, column;
  } cases[] = {
      {'A', 7, BlinkPhase::Shown, Shows::Glyph, 0, 0},
      {'A', 7, BlinkPhase::Hidden, Shows::Glyph, 24, 79},  // only blinking text hides
      {'A', 15, BlinkPhase::Shown, Shows::Inverted, 12, 40},
      {'A', 23, BlinkPhase::Shown, Shows::Glyph, 5, 6},
      {'A', 23, BlinkPhase::Hidden, Shows::Nothing, 5, 6},
      {'A', 28, BlinkPhase::Shown, Shows::Inverted, 15, 32},
      {'A', 28, BlinkPhase::Hidden, Shows::Nothing, 15, 32},
      {' ', 7, BlinkPhase::Shown, Shows::Nothing, 9, 9},  // a blank shows the graphics
      {' ', 12, BlinkPhase::Shown, Shows::Inverted, 24, 54},
      {0xA5, 7, BlinkPhase::Shown, Shows::Glyph, 12, 36},
      {kReplacementCode, 7, BlinkPhase::Shown, Shows::Glyph, 3, 70},
      {0x1B, 6, BlinkPhase::Shown, Shows::Glyph, 3, 71},
  };
  for (std::uint8_t colour = 0; colour < 8; ++colour) {
    for (const Case& c : cases) {
      // Keeps the reverse and blink bits of the case and replaces its colour: 28 with colour 1
      // becomes 25.
      const std::uint8_t attribute = static_cast<std::uint8_t>((c.attribute & ~7) | colour);
      state.display.text[c.row][c.column] = TextCell{c.code, attribute, 0};
      ComposeScreen(state, rgb.data(), c.phase);
      // Blanks the cell again, since wrongPixels expects graphics everywhere outside the one cell
      // of the next case.
      state.display.text[c.row][c.column] = TextCell{};

      const std::uint8_t* glyph = CellGlyph(c.code, 0);
      std::uint8_t inverted[16];
      // The complement is computed as an int, hence the cast back to 8 bits. For a space it gives
      // sixteen full rows, so a reversed blank is a solid block.
      for (int y = 0; y < 16; ++y) inverted[y] = static_cast<std::uint8_t>(~glyph[y]);
      const std::uint8_t* pattern = c.shows == Shows::Glyph ? glyph : c.shows == Shows::Inverted ? inverted : nullptr;
      EXPECT_EQ(wrongPixels(c.row, c.column, pattern, kTextRgb[colour]), 0)
          << "code " << std::hex << c.code << std::dec << " attribute " << int(attribute) << " at row " << c.row
          << " column " << c.column << (c.phase == BlinkPhase::Hidden ? ", blink hidden" : "");
    }
  }
}

TEST_F(ComposeTest, DoubleByteCharacterSpansItsTwoCells) {
  // '終' in blinking reverse red, as the quit prompt writes it.
  const std::uint16_t code = 0x8F49;
  // Both cells carry the same code; the last member tells the left half, 1, from the right half,
  // 2.
  state.display.text[24][54] = TextCell{code, 28, 1};
  state.display.text[24][55] = TextCell{code, 28, 2};
  ComposeScreen(state, rgb.data());
  int wrong = 0, red = 0;
  for (int y = 384; y < 400; ++y)
    for (int x = 432; x < 448; ++x) {
      // The two cells cover x 432 to 439 and 440 to 447, on rows 384 to 399.
      const std::uint8_t* half = CellGlyph(code, x < 440 ? 1 : 2);
      const bool glyph = half[y - 384] >> (7 - x % 8) & 1;
      // In reverse video the strokes let the graphics through and the ground around them is red.
      wrong += at(x, y) != (glyph ? behind(x, y) : kTextRgb[4]);
      red += at(x, y) == kTextRgb[4];
    }
  EXPECT_EQ(wrong, 0);
  // The bounds rule out a blank or a full glyph, which the comparison above would accept because
  // it uses the same CellGlyph data. The two cells have 256 pixels, and some must be strokes.
  EXPECT_GT(red, 100);
  EXPECT_LT(red, 256);
}

// A reversed blank paints its whole cell, so any pixel that is not green was missed by the cells.
TEST_F(ComposeTest, TextCellsCoverTheScreenExactly) {
  for (auto& line : state.display.text)
    for (TextCell& cell : line) cell = TextCell{' ', 8 + 2, 0};  // reverse green blanks
  ComposeScreen(state, rgb.data());
  int other = 0;
  for (const std::uint32_t p : rgb) other += p != kTextRgb[2];
  EXPECT_EQ(other, 0);
}

TEST_F(ComposeTest, GraphicsOfTheDisplayedPageThroughThePalette) {
  // Runs against the pattern of page 0, and in the top row no pixel agrees with it, so showing the
  // wrong page is noticed.
  for (std::size_t i = 0; i < state.display.pages[1].size(); ++i)
    state.display.pages[1][i] = static_cast<std::uint8_t>(15 - i % 16);
  struct Case {
    std::int16_t colourMode, displayPage;
  } cases[] = {{3, 0}, {3, 1}, {0, 1}};
  for (const Case& c : cases) {
    state.display.colourMode = c.colourMode;
    state.display.displayPage = c.displayPage;
    // Reverses the first eight entries, so that colour 0 maps to 7 and a composition that skipped
    // the palette would differ.
    if (c.colourMode == 0)
      for (int i = 0; i < 8; ++i) state.display.palette[i] = static_cast<std::uint16_t>(7 - i);
    ComposeScreen(state, rgb.data());
    int wrong = 0;
    for (std::size_t i = 0; i < rgb.size(); ++i) {
      const int colour = state.display.pages[static_cast<std::size_t>(c.displayPage)][i];
      wrong += rgb[i] != EntryRgb(state, colour);
    }
    EXPECT_EQ(wrong, 0) << "colour mode " << c.colourMode << " page " << c.displayPage;
  }
}

}  // namespace

namespace {

// Whether the blink shows is told by the screen itself: the two phases
// compose differently exactly when TextBlinks says so.
TEST_F(ComposeTest, TextBlinksExactlyWhenThePhasesDiffer) {
  // The cases hold no expected answer, as the comparison supplies it. A blinking space looks the
  // same in both phases, but in reverse video its solid block disappears in the hidden one.
  const struct {
    const char* why;
    std::uint16_t code;
    std::uint8_t attribute;
  } cases[] = {
      {"nothing blinks", 'A', 7 | 8},
      {"a blinking space", ' ', 7 | 16},
      {"a blinking space in reverse video", ' ', 7 | 8 | 16},
      {"a blinking letter", 'A', 7 | 16},
      {"a blinking letter in reverse video", 'A', 7 | 8 | 16},
  };
  std::vector<std::uint32_t> hidden(rgb.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Leaves the one cell under test as the only text that could blink.
    for (auto& row : state.display.text)
      for (TextCell& cell : row) cell = TextCell{};
    state.display.text[12][40] = TextCell{c.code, c.attribute, 0};
    ComposeScreen(state, rgb.data(), BlinkPhase::Shown);
    ComposeScreen(state, hidden.data(), BlinkPhase::Hidden);
    EXPECT_EQ(TextBlinks(state), rgb != hidden);
  }
}

}  // namespace

namespace {

// ComposeArea writes exactly the pixels of its area, clipped to the screen,
// as ComposeScreen would: rectangles that cut through cells, the screen's
// edges and beyond, over text in every attribute.
TEST_F(ComposeTest, AnAreaComposesItsOwnPixelsAndNoOthers) {
  // Plain, reverse, blinking, and both together, each in another colour. Neighbouring cells take
  // the next one, so even a small area crosses several kinds.
  const std::uint8_t attributes[] = {7, 2 | 8, 4 | 16, 6 | 8 | 16};
  for (int row = 0; row < kTextRows; ++row)
    for (int column = 0; column < kTextColumns; ++column)
      state.display.text[row][column] =
          TextCell{static_cast<std::uint16_t>('!' + (row * 7 + column) % 90), attributes[(row + column) % 4], 0};
  // Edges are inclusive, so {0, 0, 0, 0} is a single pixel. The last rectangle has its left edge
  // right of its right edge and must write nothing.
  const ScreenRect areas[] = {
      {0, 0, 0, 0},       {3, 5, 12, 20},     {8, 16, 15, 31},    {-20, -20, 5, 5},   {630, 390, 700, 500},
      {100, 7, 101, 392}, {0, 200, 639, 200}, {321, 0, 322, 399}, {-5, -5, 700, 700}, {50, 50, 40, 60},
  };
  // Marks pixels that ComposeArea has not written; no text colour has this value.
  constexpr std::uint32_t kUntouched = 0xDEADBEEF;
  std::vector<std::uint32_t> whole(rgb.size());
  for (const BlinkPhase phase : {BlinkPhase::Shown, BlinkPhase::Hidden}) {
    ComposeScreen(state, whole.data(), phase);
    for (const ScreenRect& a : areas) {
      SCOPED_TRACE(testing::Message() << "(" << a.left << "," << a.top << ")-(" << a.right << "," << a.bottom << ")");
      // Refilled for each area, or pixels written for the previous one would count as stray
      // writes.
      std::fill(rgb.begin(), rgb.end(), kUntouched);
      ComposeArea(state, rgb.data(), phase, a);
      int wrong = 0;
      for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
          const bool inside = x >= a.left && x <= a.right && y >= a.top && y <= a.bottom;
          const auto i = static_cast<std::size_t>(y * kScreenWidth + x);
          wrong += rgb[i] != (inside ? whole[i] : kUntouched);
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// The result is the box round the cells that change: columns 5 to 70 and rows 3 to 20. The plain
// blinking space at row 24, column 79 must not stretch it.
TEST_F(ComposeTest, BlinkingCellsAreWhereThePhasesDiffer) {
  for (auto& row : state.display.text)
    for (TextCell& cell : row) cell = TextCell{};
  EXPECT_TRUE(BlinkingCells(state).empty());
  state.display.text[3][70] = TextCell{'A', 7 | 16, 0};
  state.display.text[20][5] = TextCell{' ', 7 | 8 | 16, 0};
  state.display.text[24][79] = TextCell{' ', 7 | 16, 0};  // shows nothing either way
  EXPECT_EQ(BlinkingCells(state), (ScreenRect{5, 3, 70, 20}));
  // From the first pixel of the first cell to the last pixel of the last: 5 * 8 = 40, 3 * 16 = 48,
  // 70 * 8 + 7 = 567 and 20 * 16 + 15 = 335.
  EXPECT_EQ(CellPixels(BlinkingCells(state)), (ScreenRect{40, 48, 567, 335}));
}

}  // namespace

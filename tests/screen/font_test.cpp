#include "screen/font.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "screen/machine.h"

namespace {

constexpr int kRows = 16;

// A double-byte character's 16 x 16 pixels, from its two cells' halves.
struct WideGlyph {
  std::array<std::uint16_t, kRows> rows{};
  bool at(int x, int y) const { return rows[static_cast<std::size_t>(y)] >> (15 - x) & 1; }
  int pixels() const {
    int n = 0;
    for (std::uint16_t r : rows) n += __builtin_popcount(r);
    return n;
  }
};

WideGlyph Wide(std::uint16_t code) {
  WideGlyph g;
  const std::uint8_t* left = CellGlyph(code, 1);
  const std::uint8_t* right = CellGlyph(code, 2);
  for (int y = 0; y < kRows; ++y)
    g.rows[static_cast<std::size_t>(y)] = static_cast<std::uint16_t>(left[y] << 8 | right[y]);
  return g;
}

int Pixels(const std::uint8_t* glyph) {
  int n = 0;
  for (int y = 0; y < kRows; ++y) n += __builtin_popcount(glyph[y]);
  return n;
}

// glibc's Shift-JIS is JIS X 0201 and JIS X 0208 and nothing more: an
// account of the character sets written apart from the font's.
struct ShiftJis {
  iconv_t cd = iconv_open("UTF-8", "SHIFT_JIS");
  ~ShiftJis() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  bool valid(const std::string& bytes) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string in = bytes;
    char out[16];
    char* ip = in.data();
    char* op = out;
    std::size_t inLeft = in.size(), outLeft = sizeof out;
    return iconv(cd, &ip, &inLeft, &op, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
  }
};

TEST(FontTest, EveryJisCharacterHasItsGlyphAndNothingElseDoes) {
  ShiftJis sjis;
  ASSERT_NE(sjis.cd, reinterpret_cast<iconv_t>(-1)) << "glibc has no SHIFT_JIS converter";

  int characters = 0;
  std::set<std::array<std::uint16_t, kRows>> shapes;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead <= 0xDF) continue;
    for (int trail = 0x00; trail <= 0xFF; ++trail) {
      const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
      const bool valid = sjis.valid(std::string{static_cast<char>(lead), static_cast<char>(trail)});
      for (std::uint8_t half = 1; half <= 2; ++half) {
        const bool box = CellGlyph(code, half) == ReplacementGlyph(half);
        EXPECT_EQ(box, !valid) << std::hex << code << " half " << int(half);
      }
      if (!valid) continue;
      ++characters;
      const WideGlyph g = Wide(code);
      if (code != 0x8140) {
        EXPECT_GT(g.pixels(), 0) << std::hex << code << " is blank";
      }
      shapes.insert(g.rows);
    }
  }
  EXPECT_EQ(characters, 6879);  // JIS X 0208's non-kanji, level 1 and level 2
  // A few characters share a design; a table that mixed up its glyphs would
  // repeat far more.
  EXPECT_GT(shapes.size(), 6800u);

  for (int code = 0; code < 256; ++code) {
    const bool character = (code >= 0x20 && code <= 0x7E) || (code >= 0xA1 && code <= 0xDF);
    const std::uint8_t* g = CellGlyph(static_cast<std::uint16_t>(code), 0);
    EXPECT_EQ(g == ReplacementGlyph(0), !character) << std::hex << code;
    if (character && code != ' ') {
      EXPECT_GT(Pixels(g), 0) << std::hex << code << " is blank";
    }
  }
}

TEST(FontTest, CodesWithoutAGlyphShowTheBox) {
  struct Case {
    std::uint16_t code;
    std::uint8_t half;
  } cases[] = {
      {kReplacementCode, 0},
      {kReplacementCode, 1},
      {kReplacementCode, 2},
      {0x0000, 0},
      {0x001B, 0},
      {0x0080, 0},
      {0x00A0, 0},
      {0x00FF, 0},
      {0x8141, 0},  // a double-byte code in a
                    // single cell
      {0x0041, 1},
      {0x8140, 3},
      {0xF040, 1},  // user-defined characters
      {0x81AD, 2},
      {0x8540, 1},
      {0xEAA5, 2},  // unassigned JIS positions
  };
  for (const Case& c : cases) {
    const std::uint8_t* expected = ReplacementGlyph(c.half == 1 || c.half == 2 ? c.half : 0);
    EXPECT_EQ(CellGlyph(c.code, c.half), expected) << std::hex << c.code << " half " << int(c.half);
  }
  // The box is seen, and is no character's shape: not even the white square.
  EXPECT_GT(Pixels(ReplacementGlyph(0)), 20);
  EXPECT_NE(Wide(kReplacementCode).rows, Wide(0x81A0).rows);
}

// Shapes that give the glyphs' placement away: which row, which half.
TEST(FontTest, GlyphsSitInTheirCells) {
  // The low line lies in the bottom rows, the middle dot in the middle.
  const std::uint8_t* low = CellGlyph('_', 0);
  const std::uint8_t* dot = CellGlyph(0xA5, 0);
  for (int y = 0; y < kRows; ++y) {
    if (y < 12) {
      EXPECT_EQ(low[y], 0) << "'_' row " << y;
    }
    if (y < 5 || y > 10) {
      EXPECT_EQ(dot[y], 0) << "half-width middle dot row " << y;
    }
  }
  EXPECT_GT(Pixels(low), 4);
  EXPECT_GT(Pixels(dot), 0);
  EXPECT_LE(Pixels(dot), 6);

  // The full-width overline and low line: the top and the bottom row.
  EXPECT_EQ(Wide(0x8150).rows[0], 0xFFFF);
  EXPECT_EQ(Wide(0x8150).pixels(), 16);
  EXPECT_EQ(Wide(0x8151).rows[15], 0xFFFF);
  EXPECT_EQ(Wide(0x8151).pixels(), 16);

  // Box drawing corners: '┌' runs to the right edge and down, '┐' to the
  // left edge and down; neither touches the other side.
  const WideGlyph downRight = Wide(0x84A1), downLeft = Wide(0x84A2);
  bool rightEdge = false, leftEdge = false;
  for (int y = 0; y < kRows; ++y) {
    EXPECT_FALSE(downRight.at(0, y)) << "'┌' row " << y;
    EXPECT_FALSE(downLeft.at(15, y)) << "'┐' row " << y;
    rightEdge = rightEdge || downRight.at(15, y);
    leftEdge = leftEdge || downLeft.at(0, y);
  }
  EXPECT_TRUE(rightEdge);
  EXPECT_TRUE(leftEdge);
  EXPECT_TRUE(downRight.at(7, 15) || downRight.at(8, 15));
  EXPECT_TRUE(downLeft.at(7, 15) || downLeft.at(8, 15));

  // The ideographic space is blank; the full-width space is no box.
  EXPECT_EQ(Wide(0x8140).pixels(), 0);
}

TEST(FontTest, JisPositions) {
  struct Case {
    std::uint16_t code;
    int row, cell;  // 0: not a JIS X 0208 position
  } cases[] = {
      {0x8140, 1, 1},  {0x817E, 1, 63},  {0x8180, 1, 64}, {0x819E, 1, 94},  {0x819F, 2, 1}, {0x81FC, 2, 94},
      {0x889F, 16, 1}, {0x9FFC, 62, 94}, {0xE040, 63, 1}, {0xEFFC, 94, 94}, {0x817F, 0, 0}, {0x813F, 0, 0},
      {0x81FD, 0, 0},  {0x8040, 0, 0},   {0xA040, 0, 0},  {0xF040, 0, 0},   {0x0041, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JisIndex(c.code), c.row ? (c.row - 1) * 94 + (c.cell - 1) : -1) << std::hex << c.code;
}

}  // namespace

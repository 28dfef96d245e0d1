/*
 * Turns the machine's display into RGB pixels in two passes, the graphics plane first and the text
 * cells over it, so a cell that writes nothing leaves the graphics visible. TextBlinks and
 * BlinkingCells share the test in CellBlinks; CellPixels converts a cell rectangle to an area that
 * ComposeArea can redraw. Rectangles include their right and bottom edges, and no state is kept
 * between calls.
 */
#include "screen/compose.h"

#include <algorithm>

#include "screen/font.h"
#include "screen/font_table.h"
#include "screen/palette.h"

namespace {
// Flags above the three colour bits: attribute 26 (16 + 8 + 2) is blinking, reversed green.
constexpr std::uint8_t kReverse = 8, kBlink = 16;
constexpr int kCellWidth = 8;
static_assert(kTextColumns * kCellWidth == kScreenWidth && kTextRows * kGlyphRows == kScreenHeight,
              "the text cells cover the screen exactly");
}  // namespace

std::uint32_t TextColourRgb(int attribute) {
  // Digital colour: bit 0 blue, bit 1 green, bit 2 red.
  return ((attribute & 4) ? 0xFF0000u : 0u) | ((attribute & 2) ? 0x00FF00u : 0u) | ((attribute & 1) ? 0x0000FFu : 0u);
}

namespace {
bool CellBlinks(const TextCell& cell) {
  if (!(cell.attribute & kBlink)) return false;
  const std::uint8_t* glyph = CellGlyph(cell.code, cell.half);
  // The XOR swaps set and clear pixels, so a blank glyph row becomes 0xFF in reverse video and
  // counts as blinking, while a solid one becomes 0.
  const std::uint8_t invert = (cell.attribute & kReverse) ? 0xFF : 0x00;
  for (int y = 0; y < kGlyphRows; ++y)
    if (static_cast<std::uint8_t>(glyph[y] ^ invert) != 0) return true;
  return false;
}
}  // namespace

bool TextBlinks(const MachineState& state) {
  for (const auto& row : state.display.text)
    for (const TextCell& cell : row)
      if (CellBlinks(cell)) return true;
  return false;
}

// One rectangle bounds the blinking cells, so steady cells lying between them can fall inside it
// too.
ScreenRect BlinkingCells(const MachineState& state) {
  ScreenRect cells;
  for (int row = 0; row < kTextRows; ++row)
    for (int column = 0; column < kTextColumns; ++column)
      if (CellBlinks(state.display.text[row][column])) Widen(cells, column, row, column, row);
  return cells;
}

ScreenRect CellPixels(const ScreenRect& cells) {
  if (cells.empty()) return ScreenRect{};
  // The last pixel is inclusive: the single cell at column 2, row 1 gives x 16-23 and y 16-31.
  return ScreenRect{cells.left * kCellWidth, cells.top * kGlyphRows, cells.right * kCellWidth + kCellWidth - 1,
                    cells.bottom * kGlyphRows + kGlyphRows - 1};
}

void ComposeScreen(const MachineState& state, std::uint32_t* rgb, BlinkPhase blink) {
  ComposeArea(state, rgb, blink, kAllPixels);
}

void ComposeArea(const MachineState& state, std::uint32_t* rgb, BlinkPhase blink, const ScreenRect& area) {
  const int left = std::max(area.left, 0), top = std::max(area.top, 0);
  const int right = std::min(area.right, kScreenWidth - 1), bottom = std::min(area.bottom, kScreenHeight - 1);
  if (right < left || bottom < top) return;
  std::uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = EntryRgb(state, i);
  const std::uint8_t* plane = state.shownPlane();
  for (int y = top; y <= bottom; ++y) {
    const std::uint8_t* from = plane + y * kScreenWidth;
    std::uint32_t* to = rgb + y * kScreenWidth;
    // The mask keeps the index within colours whatever the byte's upper bits hold.
    for (int x = left; x <= right; ++x) to[x] = colours[from[x] & 15];
  }

  // The text goes over the graphics cell by cell; only the pixels that show
  // the text colour are written.
  for (int row = top / kGlyphRows; row <= bottom / kGlyphRows; ++row) {
    // Glyph rows inside the area: for y 20-40, text row 1 uses rows 4-15 and text row 2 rows 0-8.
    const int firstY = std::max(top - row * kGlyphRows, 0), lastY = std::min(bottom - row * kGlyphRows, kGlyphRows - 1);
    for (int column = left / kCellWidth; column <= right / kCellWidth; ++column) {
      const TextCell& cell = state.display.text[row][column];
      if ((cell.attribute & kBlink) && blink == BlinkPhase::Hidden) continue;
      const std::uint8_t* glyph = CellGlyph(cell.code, cell.half);
      const std::uint8_t invert = (cell.attribute & kReverse) ? 0xFF : 0x00;
      const std::uint32_t colour = TextColourRgb(cell.attribute);
      // The columns of the cell inside the area, as a mask over its bits.
      const int firstX = std::max(left - column * kCellWidth, 0);
      const int lastX = std::min(right - column * kCellWidth, kCellWidth - 1);
      // For x 10-13 in column 1, firstX is 2 and lastX 5, giving 0x3F & 0xFC = 0x3C. As out starts
      // at the cell's left edge, this mask is what stops writes outside the area.
      const unsigned inside = (0xFFu >> firstX) & (0xFFu << (kCellWidth - 1 - lastX)) & 0xFFu;
      std::uint32_t* out = rgb + ((row * kGlyphRows + firstY) * kScreenWidth + column * kCellWidth);
      for (int y = firstY; y <= lastY; ++y, out += kScreenWidth) {
        const unsigned bits = static_cast<unsigned>(glyph[y] ^ invert) & inside;
        if (bits == 0) continue;
        for (int x = 0; x < kCellWidth; ++x)
          if (bits & (0x80u >> x)) out[x] = colour;
      }
    }
  }
}

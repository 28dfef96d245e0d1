#include "screen/compose.h"

#include "screen/font.h"
#include "screen/font_table.h"
#include "screen/palette.h"

namespace {
constexpr std::uint8_t kReverse = 8, kBlink = 16;
constexpr int kCellWidth = 8;
static_assert(kTextColumns * kCellWidth == kScreenWidth && kTextRows * kGlyphRows == kScreenHeight,
              "the text cells cover the screen exactly");
}  // namespace

std::uint32_t TextColourRgb(int attribute) {
  // Digital colour: bit 0 blue, bit 1 green, bit 2 red.
  return ((attribute & 4) ? 0xFF0000u : 0u) | ((attribute & 2) ? 0x00FF00u : 0u) | ((attribute & 1) ? 0x0000FFu : 0u);
}

bool TextBlinks(const MachineState& state) {
  for (const auto& row : state.display.text)
    for (const TextCell& cell : row) {
      if (!(cell.attribute & kBlink)) continue;
      const std::uint8_t* glyph = CellGlyph(cell.code, cell.half);
      const std::uint8_t invert = (cell.attribute & kReverse) ? 0xFF : 0x00;
      for (int y = 0; y < kGlyphRows; ++y)
        if (static_cast<std::uint8_t>(glyph[y] ^ invert) != 0) return true;
    }
  return false;
}

void ComposeScreen(const MachineState& state, std::uint32_t* rgb, BlinkPhase blink) {
  std::uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = EntryRgb(state, i);
  const std::uint8_t* plane = state.shownPlane();
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) rgb[i] = colours[plane[i] & 15];

  // The text goes over the graphics cell by cell; only the pixels that show
  // the text colour are written.
  for (int row = 0; row < kTextRows; ++row)
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = state.display.text[row][column];
      if ((cell.attribute & kBlink) && blink == BlinkPhase::Hidden) continue;
      const std::uint8_t* glyph = CellGlyph(cell.code, cell.half);
      const std::uint8_t invert = (cell.attribute & kReverse) ? 0xFF : 0x00;
      const std::uint32_t colour = TextColourRgb(cell.attribute);
      std::uint32_t* out = rgb + (row * kGlyphRows * kScreenWidth + column * kCellWidth);
      for (int y = 0; y < kGlyphRows; ++y, out += kScreenWidth) {
        const unsigned bits = static_cast<unsigned>(glyph[y] ^ invert);
        if (bits == 0) continue;
        for (int x = 0; x < kCellWidth; ++x)
          if (bits & (0x80u >> x)) out[x] = colour;
      }
    }
}

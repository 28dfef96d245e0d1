/*
 * Finds a cell's glyph by index table, sending codes without one to glyph 0; JisIndex supplies the
 * double-byte position.
 */
#include "screen/font.h"

#include "screen/font_table.h"

int JisIndex(std::uint16_t code) {
  const int lead = code >> 8, trail = code & 0xFF;
  // Each lead byte holds two rows: trail bytes 0x40-0x9E (without 0x7F) the
  // odd one, 0x9F-0xFC the even one.
  int pair = 0;
  if (lead >= 0x81 && lead <= 0x9F) {
    pair = lead - 0x81;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    // The first range has 31 lead bytes, so 0xE0 carries on at pair 31, row 63.
    pair = lead - 0xE0 + 31;
  } else {
    return -1;
  }
  int row = 2 * pair + 1, cell = 0;
  if (trail >= 0x40 && trail <= 0x7E) {
    cell = trail - 0x3F;
  } else if (trail >= 0x80 && trail <= 0x9E) {
    // One less than above, because 0x7F is skipped: 0x7E is cell 63 and 0x80 cell 64.
    cell = trail - 0x40;
  } else if (trail >= 0x9F && trail <= 0xFC) {
    ++row;
    cell = trail - 0x9E;
  } else {
    return -1;
  }
  // 0x889F gives pair 7, row 16, cell 1 and so index 1410.
  return (row - 1) * kJisCells + (cell - 1);
}

const std::uint8_t* ReplacementGlyph(std::uint8_t half) {
  return half == 1 || half == 2 ? kDoubleByteGlyphs[0][half - 1] : kSingleByteGlyphs[0];
}

const std::uint8_t* CellGlyph(std::uint16_t code, std::uint8_t half) {
  if (half == 0) return kSingleByteGlyphs[code < 256 ? kSingleByteGlyphIndex[code] : 0];
  // Must come before half - 1 indexes a glyph's two halves.
  if (half > 2) return ReplacementGlyph(0);
  const int at = JisIndex(code);
  return kDoubleByteGlyphs[at < 0 ? 0 : kDoubleByteGlyphIndex[at]][half - 1];
}

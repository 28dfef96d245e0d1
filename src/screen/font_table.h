#pragma once
#include <cstdint>

// The text screen's glyphs, made at build time from the 16-dot fonts by
// tools/font_table. Each table's glyph 0 is the replacement box; an index of
// 0 means the font has no glyph there. A glyph row is 8 pixels, the leftmost
// in bit 7.

inline constexpr int kGlyphRows = 16;
inline constexpr int kJisRows = 94, kJisCells = 94;

extern const int kSingleByteGlyphCount, kDoubleByteGlyphCount;

// JIS X 0201, by code.
extern const std::uint8_t kSingleByteGlyphIndex[256];
extern const std::uint8_t kSingleByteGlyphs[][kGlyphRows];

// JIS X 0208, by (row - 1) * 94 + (cell - 1); a glyph is its left and its
// right half.
extern const std::uint16_t kDoubleByteGlyphIndex[kJisRows * kJisCells];
extern const std::uint8_t kDoubleByteGlyphs[][2][kGlyphRows];

#pragma once
#include <cstdint>

// The pixels one text cell shows: 16 rows of 8, the leftmost in bit 7.
// `code` and `half` are a TextCell's: a single-byte JIS X 0201 code with half
// 0, or a double-byte Shift-JIS code with half 1 (the glyph's left half) or 2
// (its right half). Never null: a code without a glyph, kReplacementCode
// included, shows the replacement box.
const std::uint8_t* CellGlyph(std::uint16_t code, std::uint8_t half);

// The box itself, for half 0, 1 or 2.
const std::uint8_t* ReplacementGlyph(std::uint8_t half);

// The JIS X 0208 position (row 1-94, cell 1-94) of a double-byte Shift-JIS
// code, as (row - 1) * 94 + (cell - 1); -1 for a code outside those rows.
int JisIndex(std::uint16_t code);

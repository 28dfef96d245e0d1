#pragma once
#include <cmath>
#include <cstdint>
#include <span>

#include "screen/machine.h"

// RoundToPixel for a value beyond +-2^22, which includes NaN and infinity.
std::int32_t RoundFarToPixel(float value);

// RoundToPixel for a value within +-2^22 (kNearPixels): there adding and
// removing 1.5 * 2^23 rounds to the nearest integer, ties to even, in the
// default rounding mode, without a library call.
inline constexpr float kNearPixels = 4194304.0f;
inline std::int32_t RoundNearToPixel(float value) {
  constexpr float kMagic = 12582912.0f;
  return static_cast<std::int32_t>((value + kMagic) - kMagic);
}

// A single-precision coordinate or radius as a whole pixel: to the nearest
// integer, an exact half to the even neighbour. NaN or infinity fails with
// code 5. Inline: every disc of the board rounds five of them.
inline std::int32_t RoundToPixel(float value) {
  if (!(std::fabs(value) <= kNearPixels)) return RoundFarToPixel(value);
  return RoundNearToPixel(value);
}

// Mode 0 only; colourMode 0 (8 colours) or 1-3 (16 colours, 3 from 4096);
// pages 0 or 1. Equal settings change nothing. A change of mode or colourMode
// clears both pages and the text window, homes the cursor, loads the default
// palette and makes the foreground colour 7. 16 colours without the
// capability, or any other value, fails with code 5 and changes nothing.
void SetScreenMode(Machine& m, std::int16_t mode, std::int16_t colourMode, std::int16_t activePage,
                   std::int16_t displayPage);

// Entry 0-15 to colour 0-4095 (0xRGB) with 16 colours, entry 0-7 to digital
// colour 0-7 with eight; colour -1 leaves the entry. Else fails with code 5.
void SetPaletteEntry(Machine& m, std::int16_t entry, std::int32_t colour);

// Entry i from table[first + i] for all 16 entries (8 with eight colours), -1
// leaving an entry. Every element is checked before any entry changes; a bad
// value or too short a table fails with code 5.
void LoadPalette(Machine& m, std::span<const std::int16_t> table, std::int16_t first);

// A solid line one pixel wide that includes both end points. Colour -1 is the
// foreground colour. Pixels off the screen are not drawn.
void DrawLine(Machine& m, float x1, float y1, float x2, float y2, std::int16_t colour);

// The outline of the full circle, 8-connected and symmetric about its centre.
// A negative radius fails with code 5. A centre of singles is rounded first,
// before the break keys act, by the caller: one call for each disc.
void DrawCircleAt(Machine& m, std::int32_t cx, std::int32_t cy, float radius, std::int16_t colour);
inline void DrawCircle(Machine& m, float cx, float cy, float radius, std::int16_t colour) {
  DrawCircleAt(m, RoundToPixel(cx), RoundToPixel(cy), radius, colour);
}
inline void DrawCircle(Machine& m, std::int16_t cx, std::int16_t cy, float radius, std::int16_t colour) {
  DrawCircleAt(m, cx, cy, radius, colour);
}

// The colour c for which the disc of DrawCircle at (cx, cy) of `radius` in c,
// then FloodFill from its centre in c bounded by c, would change no pixel:
// the one colour of that circle's outline and its centre, read from the
// page drawn on. -1 when they differ, or the circle is not wholly on the
// screen or not of a radius up to kShapeRadiusLimit. Not a step of the
// program: the break keys do not act.
std::int16_t SteadyDiscColour(Machine& m, std::int32_t cx, std::int32_t cy, float radius);

// Paints the 4-connected region around the seed that is bounded by pixels of
// the border colour (-1: the fill colour) with the fill colour. A seed that
// has the border colour or lies off the screen changes nothing. Always
// finishes, however large the region. A seed of singles is rounded first,
// as the centre of a circle is.
void FloodFillAt(Machine& m, std::int32_t sx, std::int32_t sy, std::int16_t fill, std::int16_t border);
inline void FloodFill(Machine& m, float sx, float sy, std::int16_t fill, std::int16_t border) {
  FloodFillAt(m, RoundToPixel(sx), RoundToPixel(sy), fill, border);
}
inline void FloodFill(Machine& m, std::int16_t sx, std::int16_t sy, std::int16_t fill, std::int16_t border) {
  FloodFillAt(m, sx, sy, fill, border);
}

/*
 * Loads the default palette and turns its entries into RGB. What an entry holds depends on
 * colourMode, a digital colour 0-7 in mode 0 and 0xRGB otherwise, so the mode must be set before
 * the palette is loaded.
 */
#include "screen/palette.h"

#include "screen/machine.h"

namespace {
// Digital colour n: bit 0 blue, bit 1 green, bit 2 red.
std::uint16_t DigitalAsRgb12(int n, int level) {
  return static_cast<std::uint16_t>(((n & 4) ? level << 8 : 0) | ((n & 2) ? level << 4 : 0) | ((n & 1) ? level : 0));
}
}  // namespace

void LoadDefaultPalette(MachineState& state) {
  if (state.display.colourMode == 0) {
    for (int n = 0; n < 8; ++n) state.display.palette[n] = static_cast<std::uint16_t>(n);
    for (int n = 8; n < 16; ++n) state.display.palette[n] = 0;
  } else {
    for (int n = 0; n < 8; ++n) state.display.palette[n] = DigitalAsRgb12(n, 15);
    state.display.palette[8] = 0x777;
    // Entry 9 is digital colour 1 at level 10, 0x00A; entry 15 is 0xAAA.
    for (int n = 9; n < 16; ++n) state.display.palette[n] = DigitalAsRgb12(n - 8, 10);
  }
  Widen(state.display.changed.pixels, kAllPixels);
  ++state.display.changes;
}

std::uint32_t EntryRgb(const MachineState& state, int entry) {
  std::uint16_t v = state.display.palette[entry & 15];
  if (state.display.colourMode == 0) v = DigitalAsRgb12(v & 7, 15);
  const std::uint32_t r = (v >> 8) & 15u, g = (v >> 4) & 15u, b = v & 15u;
  // Times 17 stretches 0-15 to 0-255: level 10 gives 170.
  return (r * 17u) << 16 | (g * 17u) << 8 | (b * 17u);
}

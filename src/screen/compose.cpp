#include "screen/compose.h"

#include "screen/palette.h"

void ComposeScreen(const MachineState& state, std::uint32_t* rgb) {
  std::uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = EntryRgb(state, i);
  const std::uint8_t* plane = state.shownPlane();
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) rgb[i] = colours[plane[i] & 15];
}

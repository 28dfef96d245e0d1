#pragma once
#include <cstdint>

#include "screen/machine.h"

// The screen as a person sees it, kScreenWidth x kScreenHeight pixels of
// 0xRRGGBB, row by row: the displayed graphics page through the palette.
void ComposeScreen(const MachineState& state, std::uint32_t* rgb);

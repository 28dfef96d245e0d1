#pragma once
#include <cstdint>

struct MachineState;

// The palette that every change of screen mode loads: digital colours 0-7 at
// full intensity, and with 16 colours grey at 8 and colours 1-7 at intensity
// 10 at 9-15.
void LoadDefaultPalette(MachineState& state);

// The 24-bit RGB that a palette entry shows: 4-bit levels times 17, digital
// colours at full intensity.
std::uint32_t EntryRgb(const MachineState& state, int entry);

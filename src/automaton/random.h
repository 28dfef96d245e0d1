#pragma once
#include <cstdint>

#include "screen/keyboard.h"

// The generator's 24-bit state; 0x050000 when the program is loaded.
extern std::uint32_t randomState;
inline constexpr std::uint32_t kRandomLoadState = 0x050000;

// Advances the state (x * 0xFD43FD + 0xC39EC3 mod 2^24) and returns it over
// 2^24: one of the singles k / 2^24 in [0, 1). Inline: every pass draws two.
inline float NextRandom() {
  CheckBreakKeys();
  randomState = (randomState * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
  return static_cast<float>(randomState) / 16777216.0f;
}

// Bits 8-23 of the state become the XOR of the seed's two most significant
// 16-bit words; bits 0-7 keep their value.
void ReseedRandom(double seed);

// The machine's time of day in seconds, to the hundredth, as a single.
float SecondsSinceMidnight();

#pragma once
#include <cstdint>

// The generator's 24-bit state; 0x050000 when the program is loaded.
extern std::uint32_t randomState;
inline constexpr std::uint32_t kRandomLoadState = 0x050000;

// Advances the state (x * 0xFD43FD + 0xC39EC3 mod 2^24) and returns it over
// 2^24: one of the singles k / 2^24 in [0, 1).
float NextRandom();

// Bits 8-23 of the state become the XOR of the seed's two most significant
// 16-bit words; bits 0-7 keep their value.
void ReseedRandom(double seed);

// The machine's time of day in seconds, to the hundredth, as a single.
float SecondsSinceMidnight();

#pragma once
#include <cstdint>

#include "app/program.h"
#include "automaton/pass.h"
#include "screen/keyboard.h"

// Advances the program's randomState (x * 0xFD43FD + 0xC39EC3 mod 2^24) and
// returns it over 2^24: one of the singles k / 2^24 in [0, 1). Inline: every
// pass draws two.
inline float NextRandom(Program& p) {
  // Read before the break-key check, which no one but the program itself
  // changes the state across: so the compiler keeps the state in a register
  // from one draw to the next, where the check's store might otherwise
  // alias it.
  const std::uint32_t before = p.randomState;
  CheckBreakKeys(p.machine);
  const std::uint32_t next = NextRandomState(before);
  p.randomState = next;
  ++p.randomDraws;
  return static_cast<float>(next) / 16777216.0f;
}

// Bits 8-23 of randomState become the XOR of the seed's two most
// significant 16-bit words; bits 0-7 keep their value.
void ReseedRandom(Program& p, double seed);

// The machine's time of day in seconds, to the hundredth, as a single.
float SecondsSinceMidnight(Program& p);

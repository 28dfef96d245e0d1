/*
 * Reseeds the generator and reads the clock, each after a break-key check.
 */
#include "automaton/random.h"

#include <cstring>

#include "screen/keyboard.h"

void ReseedRandom(Program& p, double seed) {
  CheckBreakKeys(p.machine);
  std::uint64_t bits;
  std::memcpy(&bits, &seed, sizeof bits);
  const auto w2 = static_cast<std::uint32_t>(bits >> 32) & 0xFFFFu;
  const auto w3 = static_cast<std::uint32_t>(bits >> 48) & 0xFFFFu;
  // Seed 1.0 has w3 = 0x3FF0 and w2 = 0, giving 0x3FF000 plus the old low byte, so equal seeds can
  // still start different sequences.
  p.randomState = ((w2 ^ w3) << 8) | (p.randomState & 0xFFu);
}

float SecondsSinceMidnight(Program& p) {
  CheckBreakKeys(p.machine);
  const TimeOfDay t = p.machine.timeOfDay();
  const int m = 60 * t.hour + t.minute;
  // Exact in single precision up to the last step: 8,639,999 < 2^24.
  return ((static_cast<float>(m) * 60.0f + static_cast<float>(t.second)) * 100.0f + static_cast<float>(t.hundredths)) /
         100.0f;
}

#pragma once
#include <cstdint>

// A failure raised by a service or by an index out of bounds. Only the main
// flow's handler catches it.
struct Failure {
  std::int16_t code;
};

inline constexpr std::int16_t kIllegalFunctionCall = 5;
inline constexpr std::int16_t kSubscriptOutOfRange = 9;

// Unwinds the whole program to its entry point; no handler sees it.
struct ProgramEnd {
  enum class Reason { Ended, Break, PoweredOff } reason;
};

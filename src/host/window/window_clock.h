/*
 * Reads the steady clock as a count of nanoseconds and turns such counts into milliseconds,
 * fractional or whole.
 */
#pragma once
#include <chrono>
#include <cstdint>

// The SDL machine's times: nanoseconds of the steady clock.
inline constexpr std::int64_t kMillisecond = 1000000;
inline constexpr std::int64_t kSecond = 1000 * kMillisecond;

inline std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
inline double Milliseconds(std::int64_t time) { return static_cast<double>(time) / static_cast<double>(kMillisecond); }
// Whole milliseconds, the remainder cut off: 1999999 ns gives 1.
inline std::uint64_t BlinkMilliseconds(std::int64_t now) { return static_cast<std::uint64_t>(now / kMillisecond); }

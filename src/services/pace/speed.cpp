/*
 * Steps a speed along the powers of two and converts it to and from text; unlimited is the number
 * 0, so each function tests for it apart.
 */
#include "services/pace/speed.h"

#include <charconv>

std::uint64_t FasterSpeed(std::uint64_t speed) {
  if (speed == kUnlimitedSpeed || speed >= kFastestPacedSpeed) return kUnlimitedSpeed;
  // 1000 gives 1024, and 1024 gives 2048.
  std::uint64_t next = 1;
  while (next <= speed) next *= 2;
  return next;
}

std::uint64_t SlowerSpeed(std::uint64_t speed) {
  if (speed == kUnlimitedSpeed || speed > kFastestPacedSpeed) return kFastestPacedSpeed;
  // The strict comparison moves a power of two down as well: 1024 and 1000 both give 512, and 1
  // stays 1.
  std::uint64_t below = 1;
  while (below * 2 < speed) below *= 2;
  return below;
}

std::optional<std::uint64_t> ParseSpeed(const std::string& text) {
  if (text == "max") return kUnlimitedSpeed;
  std::uint64_t n = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, n);
  // Any speed above the ladder's top is as fast as the computer can, also
  // one too large for a number.
  if (ec == std::errc::result_out_of_range && ptr == end) return kUnlimitedSpeed;
  // "0" is refused, as it would otherwise read as unlimited.
  if (text.empty() || ec != std::errc() || ptr != end || n == 0) return std::nullopt;
  return n;
}

std::string SpeedText(std::uint64_t speed) { return speed == kUnlimitedSpeed ? "max" : std::to_string(speed); }

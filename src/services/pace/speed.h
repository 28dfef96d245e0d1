#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The pace of the window and the page: keyboard polls per second, which
// while the board runs are its processed cells per second.
inline constexpr std::uint64_t kUnlimitedSpeed = 0;  // as fast as the computer can
inline constexpr std::uint64_t kDefaultSpeed = 1000;
// The top of the ladder that PageUp climbs; one step more is unlimited.
inline constexpr std::uint64_t kFastestPacedSpeed = std::uint64_t{1} << 20;

// PageUp: the next power of two above, up to kFastestPacedSpeed, then
// unlimited, where it stays.
std::uint64_t FasterSpeed(std::uint64_t speed);
// PageDown: from unlimited (or anything above the ladder) to its top, else
// the next power of two below, down to 1.
std::uint64_t SlowerSpeed(std::uint64_t speed);

// "max" or a positive whole number, kUnlimitedSpeed for "max" and for a
// number of any length past 2^64 - 1; nothing for anything else.
std::optional<std::uint64_t> ParseSpeed(const std::string& text);
// "max" or the number, as ParseSpeed reads it.
std::string SpeedText(std::uint64_t speed);

// How many polls a paced machine lets pass between its visits: every poll
// at low speeds, about a thousand visits a second at high ones.
inline std::uint64_t PollsPerVisit(std::uint64_t speed) { return speed < 2000 ? 1 : speed / 1000; }

#pragma once
#include <cstdint>

// What the recording's options may ask: every frame a GIF can hold in one
// delay, and so no poll that writes more than a frame or two, whatever the
// options say.

// --record-speed: slow motion down to a thousandth, a time-lapse up to
// 100000 times as fast.
inline constexpr double kSlowestRecordSpeed = 0.001;
inline constexpr double kFastestRecordSpeed = 100000;
// A GIF delay is at most 65535 cs: this many polls at the headless pace of
// 1000 a second, times --record-speed, are one frame's --record-every.
inline constexpr std::uint64_t kLongestFramePolls = 655350;
// The largest --record-every at the fastest speed.
inline constexpr std::uint64_t kLargestRecordEvery = 65535000000;
static_assert(kLargestRecordEvery == kLongestFramePolls * static_cast<std::uint64_t>(kFastestRecordSpeed));

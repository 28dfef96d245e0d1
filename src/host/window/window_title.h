#pragma once
#include <cstdint>
#include <string>

// What the window's title says of the run besides the speed.
struct TitleFacts {
  bool recording = false;
  bool settled = false;  // the board has settled
  std::string board;     // BoardStatus
};

// "Quolbrin (speed 1000)": the title says the speed that PageUp and
// PageDown change.
std::string WindowTitle(std::uint64_t speed);
// The title with what it says besides: "Quolbrin (speed 1000, recording,
// [1, 2], 228,000 polls, 1,271 live, settled: move the window)".
std::string WindowTitle(std::uint64_t speed, const TitleFacts& facts);

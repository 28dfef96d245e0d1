#pragma once
#include <cstdint>
#include <string>

// What the window's title says of the run besides the speed.
struct TitleFacts {
  bool recording = false;
  bool settled = false;  // the board has settled
  std::string board;     // BoardStatus
};

// "Quolbrin (speed 1,000)": the title says the speed that PageUp and
// PageDown change.
std::string WindowTitle(std::uint64_t speed);
// The title with what it says besides: "Quolbrin (speed 1,024, recording,
// [1, 2], 228,000 polls, 1,271 live, settled: moving the rule window may
// change it)", and for a board that died "..., 0 live, died: no rule window
// brings it back)". A cycling board's fate is in its status; an open one
// has none yet.
std::string WindowTitle(std::uint64_t speed, const TitleFacts& facts);

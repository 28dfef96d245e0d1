#pragma once
#include <cstdint>
#include <string>

// What is known of a run's future under the keys it has had so far.
enum class Fate : std::uint8_t {
  Open,     // none of the others known yet
  Died,     // no live cell left
  Settled,  // no pick can change the grid or the screen
  Cycling,  // the state repeats exactly at random-cycle boundaries
};
// "open", "died", "settled" or "cycling".
const char* FateName(Fate fate);

struct FateFound {
  Fate fate = Fate::Open;
  std::uint64_t at = 0;      // the poll from which the fate is known to hold
  std::uint64_t period = 0;  // cycling: the polls of one period
  int flickering = 0;        // cycling: the cells whose state or colour changes within a period
};

// The fate for --stats: " fate=F fate_at=P", and " period=N flickering=C"
// for cycling; fate_at is "none" while the fate is open.
std::string FateStats(const FateFound& found);

// The fate for a person watching: "cycling: repeats every 6,292,023 polls,
// 10 cells flicker", "settled", "died" or "open".
std::string FateText(const FateFound& found);

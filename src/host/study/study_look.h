#pragma once
#include <cstddef>

#include "services/observe/fate.h"

// How the figures show a run's fate and its time to settle.

// The fates of the CSV's fate column (Fate, in its order).
constexpr std::size_t kFateCount = 4;

// How a fate's fill is struck through: not at all, with dark lines rising
// to the right, or with white lines falling to the right (died: its mark,
// which shows on any colour of the time scale).
enum class Hatch { None, Dark, Light };

// A fate's look: a grey that reads without colour, its hatch, and whether
// a run of it has a time that the colour scale shows instead.
struct FateLook {
  const char* name;
  double grey;
  Hatch hatch;
  bool timed;
};

// The look of a fate, by its Fate.
const FateLook& Look(std::size_t fate);

// The order of the share bars and the legend: the fates that end a run,
// quickest first, then the runs still open.
inline constexpr std::size_t kShownOrder[kFateCount] = {
    static_cast<std::size_t>(Fate::Died), static_cast<std::size_t>(Fate::Settled),
    static_cast<std::size_t>(Fate::Cycling), static_cast<std::size_t>(Fate::Open)};

// The fixed colour scale of settle times, shared by every figure so that
// figures of different sweeps compare: viridis from kScaleLowest (dark) to
// kScaleHighest (light) sweeps on a log scale, times outside it at its ends.
constexpr double kScaleLowest = 0.1, kScaleHighest = 10000;
struct Rgb {
  double r, g, b;
};
Rgb ScaleColour(double sweeps);

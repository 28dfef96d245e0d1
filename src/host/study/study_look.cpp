/*
 * Holds the fixed look of each fate and turns a time in sweeps into a colour by interpolating
 * between colour stops on a log scale.
 */
#include "host/study/study_look.h"

#include <algorithm>
#include <cmath>

namespace {

// Indexed by Fate.
constexpr FateLook kFates[kFateCount] = {
    {"open at polls_max", 1.00, Hatch::Dark, false},
    {"died", 0.12, Hatch::Light, true},
    {"settled", 0.45, Hatch::None, true},
    {"cycling", 0.78, Hatch::Dark, false},
};

}  // namespace

// The index is not checked: it must be below kFateCount.
const FateLook& Look(std::size_t fate) { return kFates[fate]; }

Rgb ScaleColour(double sweeps) {
  // Viridis at nine even steps: its lightness rises throughout, so the
  // scale reads in greyscale too.
  static constexpr Rgb kStops[] = {{0.267, 0.005, 0.329}, {0.283, 0.141, 0.458}, {0.254, 0.265, 0.530},
                                   {0.207, 0.372, 0.553}, {0.164, 0.471, 0.558}, {0.128, 0.567, 0.551},
                                   {0.135, 0.659, 0.518}, {0.478, 0.821, 0.318}, {0.993, 0.906, 0.144}};
  const double lo = std::log10(kScaleLowest), hi = std::log10(kScaleHighest);
  // Zero, negative and non-finite times, infinity included, take the lowest colour.
  const double v = std::isfinite(sweeps) && sweeps > 0 ? std::log10(sweeps) : lo;
  const double t = std::clamp((v - lo) / (hi - lo), 0.0, 1.0) * 8.0;
  // Nine stops make eight intervals, so t = 3.5 mixes stops 3 and 4 equally. The cap at 7 makes t
  // = 8 the full last stop, with i + 1 still in the table.
  const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(t), 7);
  const double f = t - static_cast<double>(i);
  return {kStops[i].r + f * (kStops[i + 1].r - kStops[i].r), kStops[i].g + f * (kStops[i + 1].g - kStops[i].g),
          kStops[i].b + f * (kStops[i + 1].b - kStops[i].b)};
}

#include "host/study/share_interval.h"

#include <algorithm>
#include <cmath>

Share WilsonShare(std::size_t k, std::size_t n) {
  if (n == 0) return {};
  // The normal distribution's 97.5th percentile.
  constexpr double z = 1.959963984540054;
  const double nn = static_cast<double>(n), p = static_cast<double>(k) / nn;
  const double centre = (p + z * z / (2 * nn)) / (1 + z * z / nn);
  const double half = z / (1 + z * z / nn) * std::sqrt(p * (1 - p) / nn + z * z / (4 * nn * nn));
  // At 0 and n of n one end is exactly the share; rounding must not move it.
  return {p, k == 0 ? 0.0 : std::max(0.0, centre - half), k == n ? 1.0 : std::min(1.0, centre + half)};
}

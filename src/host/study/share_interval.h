#pragma once
#include <cstddef>

// A share k / n with its 95% Wilson score interval, which stays within
// [0, 1] and is not empty at 0 or n of n, as a normal interval would be.
struct Share {
  double share = 0, low = 0, high = 0;
};

// Of no runs: all zero.
Share WilsonShare(std::size_t k, std::size_t n);

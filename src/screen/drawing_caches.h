#pragma once
#include <cstdint>
#include <vector>

#include "screen/circle_shape.h"

// What the drawing services keep from call to call: the shapes of the last
// two circle radii drawn (the board's cells and the legend's discs take
// turns), and the fill's pending seeds (y * width + x), kept from fill to
// fill so that only a region needing more of them than any before
// allocates. Caches only: what is drawn never depends on them.
struct DrawingCaches {
  DrawingCaches() { fillSeeds.reserve(4096); }
  DrawingCaches(const DrawingCaches&) = delete;
  DrawingCaches& operator=(const DrawingCaches&) = delete;

  CircleShape circleShapes[2];
  CircleShape* newestShape = &circleShapes[0];
  std::vector<std::uint32_t> fillSeeds;
};

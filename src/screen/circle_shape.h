#pragma once
#include <cstdint>

// A circle of a small radius, worked out once: its outline's distinct
// pixels, and the region that a fill from its centre paints when the outline
// holds: row dy (|dy| <= inside) from -half[|dy|] to half[|dy|]. The pixels
// that stop that fill are, in row dy, those with half[|dy|] < |dx| <=
// reach[|dy|] (half -1 where a row has no inside).
inline constexpr std::int32_t kShapeRadiusLimit = 64;
struct CircleShape {
  std::int32_t radius = -1;
  std::int32_t outlineCount = 0;                               // a multiple of 4, the last offset repeated
  std::int32_t outline[8 * (kShapeRadiusLimit + 1) + 3] = {};  // dy * kScreenWidth + dx
  std::int32_t inside = -1;                                    // rows 0..inside have an inside
  std::int32_t widest = 0;                                     // the largest reach
  std::int32_t half[kShapeRadiusLimit + 2] = {};
  std::int32_t reach[kShapeRadiusLimit + 2] = {};
};

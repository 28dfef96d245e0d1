#pragma once
#include <cstddef>
#include <cstdint>

// The pieces of one pass of the update loop that need nothing but numbers:
// the generator's step, the pick, the board's shape and the rule. The loop
// itself (RunAutomaton) puts them between its break-key checks and draws;
// ReplayPass puts them together away from the screen, for whoever needs to
// know where a run goes without running it.

// The generator's next 24-bit state: x * 0xFD43FD + 0xC39EC3 mod 2^24.
constexpr std::uint32_t NextRandomState(std::uint32_t state) { return (state * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu; }

// The number a state stands for, state / 2^24, times the span 2N + 1 in
// single precision, then its floor: the product is never negative, so
// truncation is the floor.
inline std::int16_t PickOf(std::uint32_t state, float span) {
  return static_cast<std::int16_t>(static_cast<float>(state) / 16777216.0f * span);
}
// The span of a board of radius n, as the loop multiplies by it.
inline float PickSpan(std::int16_t n) { return static_cast<float>(static_cast<std::int16_t>(2 * n + 1)); }

// A pick inside the square 0..2N lies on the hexagonal board.
inline bool OnBoard(int n, int x, int y) { return x + y >= n && x + y <= 3 * n; }

// The rule on the picked element `cell` of a grid whose x runs with
// `stride`: its six live neighbours counted, in the order they are read,
// the cell made live when the count lies in [low, high] and dead otherwise.
// Returns the colour the cell is drawn in: the count when it lives, 0 when
// it dies (low is at least 1, so a live cell never has colour 0).
inline std::int16_t ApplyRule(std::int16_t* cell, std::ptrdiff_t stride, int low, int high) {
  const auto count = static_cast<std::int16_t>(cell[-1] + cell[stride - 1] + cell[stride] + cell[1] + cell[1 - stride] +
                                               cell[-stride]);
  if (low <= count && count <= high) {
    *cell = 1;
    return count;
  }
  *cell = 0;
  return 0;
}

// A run as the replay sees it: the grid's elements laid out as cellGrid's
// (x and y from -1 to 2N + 1, element (x, y) at (x + 1) * (2N + 3) + y + 1),
// the colour each cell shows by the same element, the window and the
// generator.
struct ReplayState {
  std::int16_t* cells = nullptr;
  std::uint8_t* shown = nullptr;
  std::int16_t radius = 0;
  int low = 0, high = 0;
  std::uint32_t random = 0;
};

// One pass of the update loop on `r`, drawing being what `shown` records:
// two states drawn, and for a pick on the board the rule applied and the
// cell's colour noted. `at` is the element picked, -1 for a pick off the
// board, which ends the pass before the loop polls the keyboard; `changed`
// tells that the cell's state or colour is new.
struct ReplayPick {
  std::ptrdiff_t at = -1;
  bool changed = false;
};
inline ReplayPick ReplayPass(ReplayState& r, float span) {
  const std::uint32_t s1 = NextRandomState(r.random);
  r.random = NextRandomState(s1);
  const int x = PickOf(s1, span), y = PickOf(r.random, span);
  if (!OnBoard(r.radius, x, y)) return {};
  const std::ptrdiff_t stride = 2 * r.radius + 3;
  const std::ptrdiff_t at = (x + 1) * stride + (y + 1);
  const std::int16_t was = r.cells[at];
  const auto colour = static_cast<std::uint8_t>(ApplyRule(r.cells + at, stride, r.low, r.high));
  const bool changed = r.cells[at] != was || r.shown[at] != colour;
  r.shown[at] = colour;
  return {at, changed};
}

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

// Two steps at once, for a pass that needs the second state before the
// first is used: (x * a^2 + c * (a + 1)) mod 2^24.
constexpr std::uint32_t NextRandomStateTwice(std::uint32_t state) {
  return (state * (0xFD43FDu * 0xFD43FDu) + (0xC39EC3u * 0xFD43FDu + 0xC39EC3u)) & 0xFFFFFFu;
}

// The number a state stands for, state / 2^24, times the span 2N + 1 in
// single precision, then its floor: the product is never negative, so
// truncation is the floor. state / 2^24 and span / 2^24 are both exact, so
// the one rounding of state * (span / 2^24) is that of the product: one
// multiplication instead of two.
inline std::int16_t PickOf(std::uint32_t state, float span) {
  return static_cast<std::int16_t>(static_cast<float>(state) * (span / 16777216.0f));
}
// The span of a board of radius n, as the loop multiplies by it.
inline float PickSpan(std::int16_t n) { return static_cast<float>(static_cast<std::int16_t>(2 * n + 1)); }

// A pick inside the square 0..2N lies on the hexagonal board.
inline bool OnBoard(int n, int x, int y) { return x + y >= n && x + y <= 3 * n; }

// The live neighbours of the element `cell` of a grid whose x runs with
// `stride`, read in their order.
inline int LiveNeighbours(const std::int16_t* cell, std::ptrdiff_t stride) {
  return cell[-1] + cell[stride - 1] + cell[stride] + cell[1] + cell[1 - stride] + cell[-stride];
}

// The colour a picked cell with `count` live neighbours is drawn in: the
// count when it lies in [low, high] (1 <= low <= high), where the cell
// lives, and 0 otherwise, where it dies; so the cell lives exactly when its
// colour is not 0. Without a branch: on a board that has settled, whether a
// picked cell lives is close to a coin's toss.
inline std::int16_t RuleColour(int count, int low, int high) {
  const int live = static_cast<unsigned>(count - low) <= static_cast<unsigned>(high - low);
  return static_cast<std::int16_t>(count & -live);
}

// The rule on the picked element `cell`: the cell made live or dead by its
// neighbours. Returns its colour (RuleColour).
inline std::int16_t ApplyRule(std::int16_t* cell, std::ptrdiff_t stride, int low, int high) {
  const std::int16_t colour = RuleColour(LiveNeighbours(cell, stride), low, high);
  *cell = colour != 0;
  return colour;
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
  r.random = NextRandomStateTwice(r.random);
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

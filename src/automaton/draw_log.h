#pragma once
#include <cstdint>
#include <vector>

// Every disc the update loop draws, by grid element, so that an observer
// that last read the screen a few hundred draws ago need read again only
// the cells drawn since: a cell's centre pixel changes only when its disc
// is drawn. The log says which cells to read, never what they show; what
// it does not cover (any other change to the screen, a key, a new board)
// the observer tells from the counts and reads the whole board.
struct DrawLog {
  // A power of two: the draws of thousands of polls on a board that never
  // settles.
  static constexpr std::uint32_t kSize = 4096;

  std::uint64_t runs = 0;     // loop starts: the log holds draws of the last one
  std::uint64_t draws = 0;    // draws since the program was loaded
  std::uint64_t changes = 0;  // the screen's changes (display.changes) those draws made
  // The grid element of draw k at k % kSize, from the loop's start on.
  std::vector<std::int32_t> cells;
  // The cells whose state may change with no draw: those that showed a
  // steady colour at the loop's start that disagrees with their state. A
  // pick there that gives the colour shown changes the state alone.
  std::vector<std::int32_t> unsteady;
};

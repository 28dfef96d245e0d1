#pragma once
#include <cstdint>
#include <vector>

#include "app/program.h"
#include "screen/machine.h"
#include "services/observe/board_watch.h"
#include "services/observe/fate.h"

// The polls of one random cycle on a board of `radius`: the generator runs
// through all 2^24 states and every pass draws two, so the passes that start
// at states of `parity` (randomState & 1, which a pass keeps) come round
// again after 2^23 of them; only those whose pick lies on the board poll.
// Worked out from the generator itself, in microseconds.
std::uint64_t RandomCyclePolls(int radius, std::uint32_t parity);
// The same count made pass by pass, some ten milliseconds: what the tests
// hold RandomCyclePolls to.
std::uint64_t CountCyclePollsOneByOne(int radius, std::uint32_t parity);

// The fate of one run, found by Brent's cycle finding over the states (grid,
// shown colours, window, generator) at the boundaries of random cycles,
// counted from the check at which the watch started: one saved state,
// replaced at 1, 2, 4, 8 ... cycles, so that memory stays flat; a match is
// an exact comparison. Any key the program reads starts the watch afresh.
struct FateWatch {
  FateFound found;                          // its flickering is counted by KnownFate, when asked
  std::uint64_t nextBoundary = UINT64_MAX;  // the polls of the next boundary, while watching
  bool watching = false;
  std::uint64_t typedAt = 0;  // MachineState::keysTyped when the watch started
  std::uint64_t cyclePolls = 0;
  int radius = 0;  // the board's, for KnownFate
  std::uint64_t power = 1, sinceSaved = 0;
  std::uint64_t savedAt = 0;
  std::uint32_t savedRandom = 0;
  RuleWindow savedWindow;
  std::vector<std::int16_t> savedGrid, simulatedGrid;
  // Shown colours by grid element, 0 off the board.
  std::vector<std::uint8_t> savedShown, shownNow;
  // KnownFate's count of flickering cells for `found`, -1 until asked.
  mutable int flickering = -1;
};

// The fate found, its flickering counted: for cycling, once per cycle found,
// by replaying one period from the saved state away from the program, so
// that the run itself pays nothing for it.
FateFound KnownFate(const FateWatch& f);

// The scheduled settled check after `polls` polls found the board `settled`
// while it runs: updates the fate, and starts the watch when none runs.
// Allocates nothing after the first call of a run.
void FateAtCheck(FateWatch& f, const BoardWatch& watch, const ProgramView& program, const MachineState& state,
                 std::uint64_t polls, bool settled);

// The run is at f.nextBoundary polls: compares the state with the saved one.
// Allocates nothing.
void FateAtBoundary(FateWatch& f, const BoardWatch& watch, const ProgramView& program, const MachineState& state,
                    std::uint64_t polls);

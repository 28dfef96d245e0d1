#pragma once
#include <cstdint>

#include "automaton/random.h"
#include "screen/machine.h"
#include "services/scripted/script_player.h"

// Tells when the program only waits for a key: its polls go by while it
// draws no random number (the running board draws two a pass, even when
// nothing on it changes; the title and the quit prompt draw none), the
// buffer stays empty and nothing shown changes. A script still to type
// keeps the polls going, since its keys come by their count.
struct IdleWatch {
  std::uint64_t seenPolls = 0, seenChanges = 0;  // what the last look saw
  std::uint32_t seenRandom = 0;

  void look(const MachineState& state) {
    seenPolls = state.schedule.polls;
    seenChanges = state.display.changes;
    seenRandom = randomState;
  }
  // Whether the program has only waited since the last look; looks again.
  bool waiting(const MachineState& state, const ScriptPlayer& script) {
    const bool idle = state.input.keys.empty() && !KeysLeft(script) && state.schedule.polls != seenPolls &&
                      randomState == seenRandom && state.display.changes == seenChanges;
    look(state);
    return idle;
  }
};

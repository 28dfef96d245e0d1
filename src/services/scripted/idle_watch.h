#pragma once
#include <cstdint>

#include "app/program.h"
#include "screen/machine.h"
#include "services/scripted/script_player.h"

// Tells when the program only waits for a key: its polls go by while it
// draws no random number (the running board draws two a pass, even when
// nothing on it changes; the title and the quit prompt draw none), the
// buffer stays empty and nothing shown changes. A script still to type
// keeps the polls going, since its keys come by their count.
struct IdleWatch {
  std::uint64_t seenPolls = 0, seenChanges = 0, seenDraws = 0;  // what the last look saw

  void look(const MachineState& state, const ProgramView& program) {
    seenPolls = state.schedule.polls;
    seenChanges = state.display.changes;
    seenDraws = Draws(program);
  }
  // Whether the program has only waited since the last look; looks again.
  bool waiting(const MachineState& state, const ProgramView& program, const ScriptPlayer& script) {
    const bool idle = state.input.keys.empty() && !KeysLeft(script) && state.schedule.polls != seenPolls &&
                      Draws(program) == seenDraws && state.display.changes == seenChanges;
    look(state, program);
    return idle;
  }

 private:
  static std::uint64_t Draws(const ProgramView& program) { return program.loaded() ? program.randomDraws() : 0; }
};

#pragma once
#include <cstdint>

#include "automaton/draw_log.h"
#include "automaton/grid.h"
#include "screen/key_string.h"
#include "screen/machine.h"

// The generator's state when the program is loaded.
inline constexpr std::uint32_t kRandomLoadState = 0x050000;

// Where the program is, as its observers see it.
enum class ProgramPhase : std::uint8_t {
  Title,       // loaded: the start-up and the title, until the board runs
  Board,       // the update loop runs
  QuitPrompt,  // the update loop waits at "終了？"
  Ended,       // the run is over, however it ended
};

// One run of the program: everything it keeps from its load to its end, on
// the machine it was created with. Every routine of the program takes it by
// reference; two runs on two machines share nothing. The machine knows
// nothing of it: whoever runs it hands its observers a ProgramView.
struct Program {
  explicit Program(Machine& on) : machine(on) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Machine& machine;

  // The main flow's values.
  KeyString titleKey;
  std::int16_t paletteTable[16] = {};
  // The board's radius N in cells: 18, or 30 after the key "0".
  std::int16_t boardRadius = 0;
  // Half the distance between neighbouring cell centres: 90 / N.
  float cellApothem = 0.0f;
  // Half a side of a cell's hexagon: cellApothem / sqrt(3).
  float cellHalfSide = 0.0f;
  CellGrid cellGrid;

  // The generator's 24-bit state, and how many numbers it has given.
  std::uint32_t randomState = kRandomLoadState;
  std::uint64_t randomDraws = 0;

  // The update loop's rule window, 0 and 0 until the loop starts.
  std::int16_t ruleLow = 0, ruleHigh = 0;
  ProgramPhase phase = ProgramPhase::Title;
  // The phase the run was in when it ended: what its last poll saw.
  ProgramPhase endedIn = ProgramPhase::Title;
  // The update loop's draws, for the observers that follow the screen.
  DrawLog drawLog;
};

// What an observer may read of the program on a machine, always current and
// read in place: nothing is copied for it. Empty (loaded() false) until the
// run hands the observer a program's view, and the observer must let it go
// before that program is gone.
class ProgramView {
 public:
  ProgramView() = default;
  explicit ProgramView(const Program& program) : p_(&program) {}

  bool loaded() const { return p_ != nullptr; }
  ProgramPhase phase() const { return p_->phase; }
  ProgramPhase endedIn() const { return p_->endedIn; }
  std::int16_t boardRadius() const { return p_->boardRadius; }
  // The grid exists once the board's size is chosen.
  bool hasGrid() const { return p_ && p_->boardRadius != 0 && p_->cellGrid.high >= p_->cellGrid.low; }
  const CellGrid& cellGrid() const { return p_->cellGrid; }
  // The rule window exists (ruleLow 1-6) from the update loop's start on,
  // and keeps its last value after the run.
  bool hasRuleWindow() const { return p_ && p_->ruleLow != 0; }
  std::int16_t ruleLow() const { return p_->ruleLow; }
  std::int16_t ruleHigh() const { return p_->ruleHigh; }
  std::uint32_t randomState() const { return p_->randomState; }
  std::uint64_t randomDraws() const { return p_->randomDraws; }
  // The geometry that places the cells' discs (CentreOfCell).
  float cellApothem() const { return p_->cellApothem; }
  float cellHalfSide() const { return p_->cellHalfSide; }
  const DrawLog& drawLog() const { return p_->drawLog; }

 private:
  const Program* p_ = nullptr;
};

#include "app/main_flow.h"

#include "app/program.h"
#include "app/title.h"
#include "automaton/grid.h"
#include "automaton/random.h"
#include "automaton/update_loop.h"
#include "board/frame.h"
#include "board/geometry.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/program_run.h"
#include "screen/text.h"

namespace {

// Everything a fresh load of the program starts with.
void Load(Program& p) {
  p.machine.state.schedule.stepsUntilService = 0;  // a break key typed before the start acts at once
  p.randomState = kRandomLoadState;
  p.randomDraws = 0;
  p.titleKey = KeyString{};
  for (auto& v : p.paletteTable) v = 0;
  p.boardRadius = 0;
  p.cellApothem = p.cellHalfSide = 0.0f;
  p.cellGrid = CellGrid{};
  p.ruleLow = p.ruleHigh = 0;
  p.phase = ProgramPhase::Title;
}

// The flow from `step` on; `step` follows it, so that a failure is judged by
// the step it arose in.
[[noreturn]] void RunFrom(Program& p, StartupStep& step) {
  if (step <= StartupStep::InitPalette) {
    step = StartupStep::InitPalette;
    InitPalette(p.paletteTable);
  }
  if (step <= StartupStep::PaletteSetUp) {
    step = StartupStep::PaletteSetUp;
    SetScreenMode(p.machine, 0, 3, 0, 0);
    LoadPalette(p.machine, p.paletteTable, 0);
  }
  step = StartupStep::Title;
  ShowTitle(p, p.titleKey);
  step = StartupStep::BoardSize;
  p.boardRadius = p.titleKey == KeyString::Char('0') ? 30 : 18;
  step = StartupStep::Geometry;
  SetUpGeometry(p);
  step = StartupStep::CreateGrid;
  CreateCellGrid(p, -1, static_cast<std::int16_t>(2 * p.boardRadius + 1));
  step = StartupStep::DrawBoard;
  DrawBoard(p);
  step = StartupStep::SeedCentre;
  SeedCentre(p);
  step = StartupStep::RunAutomaton;
  RunAutomaton(p);
}

}  // namespace

void InitPalette(std::int16_t (&table)[16]) {
  static constexpr std::int16_t kValues[16] = {-1, 0x00F, 0x0AF, 0x0FF, 0x0FA, 0x0F0, 0xFF0, -1,
                                               -1, 0x00F, 0x0F0, 0x0FF, 0xF00, 0xF0F, 0xFF0, 0x999};
  for (int i = 0; i < 16; ++i) table[i] = kValues[i];
}

StartupStep HandleFailure(Program& p, const Failure&, StartupStep step) {
  if (step != StartupStep::PaletteSetUp) EndProgram(p.machine);
  // Eight digital colours; cells with 2 to 6 neighbours then show cyan,
  // green, yellow, red and magenta.
  SetScreenMode(p.machine, 0, 0, 0, 0);
  SetPaletteEntry(p.machine, 2, 3);
  SetPaletteEntry(p.machine, 3, 2);
  SetPaletteEntry(p.machine, 4, 6);
  SetPaletteEntry(p.machine, 5, 4);
  SetPaletteEntry(p.machine, 6, 5);
  return StartupStep::Title;
}

int RunProgram(Program& p, ProgramEnd::Reason* how) {
  Load(p);
  try {
    StartupStep step = StartupStep::ClearScreen;
    ClearScreen(p.machine, ClearWhat::Whole);
    step = StartupStep::SeedRandom;
    ReseedRandom(p, static_cast<double>(SecondsSinceMidnight(p)));
    step = StartupStep::RegisterHandler;
    for (;;) {
      try {
        RunFrom(p, step);
      } catch (const Failure& failure) {
        try {
          step = HandleFailure(p, failure, step);
        } catch (const Failure&) {
          // A failure inside the handler itself ends the run like any other.
          EndProgram(p.machine);
        }
      }
    }
  } catch (const ProgramEnd& end) {
    if (how) *how = end.reason;
  } catch (const Failure&) {
    // Before the handler is registered; the start-up's first steps cannot fail.
    if (how) *how = ProgramEnd::Reason::Ended;
  }
  p.endedIn = p.phase;
  p.phase = ProgramPhase::Ended;
  return 0;
}

int RunProgram(Machine& on, ProgramEnd::Reason* how) {
  Program program(on);
  return RunProgram(program, how);
}

#include "app/main_flow.h"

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

KeyString titleKey;
std::int16_t paletteTable[16];

namespace {

// Everything a fresh load of the program starts with.
void Load(Machine& on) {
  on.state.schedule.stepsUntilService = 0;  // a break key typed before the start acts at once
  randomState = kRandomLoadState;
  titleKey = KeyString{};
  for (auto& v : paletteTable) v = 0;
  boardRadius = 0;
  cellApothem = cellHalfSide = 0.0f;
  cellGrid = CellGrid{};
}

// The flow from `step` on; `step` follows it, so that a failure is judged by
// the step it arose in.
[[noreturn]] void RunFrom(StartupStep& step) {
  if (step <= StartupStep::InitPalette) {
    step = StartupStep::InitPalette;
    InitPalette(paletteTable);
  }
  if (step <= StartupStep::PaletteSetUp) {
    step = StartupStep::PaletteSetUp;
    SetScreenMode(0, 3, 0, 0);
    LoadPalette(paletteTable, 0);
  }
  step = StartupStep::Title;
  ShowTitle(titleKey);
  step = StartupStep::BoardSize;
  boardRadius = titleKey == KeyString::Char('0') ? 30 : 18;
  step = StartupStep::Geometry;
  SetUpGeometry();
  step = StartupStep::CreateGrid;
  CreateCellGrid(-1, static_cast<std::int16_t>(2 * boardRadius + 1));
  step = StartupStep::DrawBoard;
  DrawBoard();
  step = StartupStep::SeedCentre;
  SeedCentre();
  step = StartupStep::RunAutomaton;
  RunAutomaton();
}

}  // namespace

void InitPalette(std::int16_t (&table)[16]) {
  static constexpr std::int16_t kValues[16] = {-1, 0x00F, 0x0AF, 0x0FF, 0x0FA, 0x0F0, 0xFF0, -1,
                                               -1, 0x00F, 0x0F0, 0x0FF, 0xF00, 0xF0F, 0xFF0, 0x999};
  for (int i = 0; i < 16; ++i) table[i] = kValues[i];
}

StartupStep HandleFailure(const Failure&, StartupStep step) {
  if (step != StartupStep::PaletteSetUp) EndProgram();
  // Eight digital colours; cells with 2 to 6 neighbours then show cyan,
  // green, yellow, red and magenta.
  SetScreenMode(0, 0, 0, 0);
  SetPaletteEntry(2, 3);
  SetPaletteEntry(3, 2);
  SetPaletteEntry(4, 6);
  SetPaletteEntry(5, 4);
  SetPaletteEntry(6, 5);
  return StartupStep::Title;
}

int RunProgram(Machine& on, ProgramEnd::Reason* how) {
  const MachineBinding bound(on);
  Load(on);
  try {
    StartupStep step = StartupStep::ClearScreen;
    ClearScreen(ClearWhat::Whole);
    step = StartupStep::SeedRandom;
    ReseedRandom(static_cast<double>(SecondsSinceMidnight()));
    step = StartupStep::RegisterHandler;
    for (;;) {
      try {
        RunFrom(step);
      } catch (const Failure& failure) {
        try {
          step = HandleFailure(failure, step);
        } catch (const Failure&) {
          // A failure inside the handler itself ends the run like any other.
          EndProgram();
        }
      }
    }
  } catch (const ProgramEnd& end) {
    if (how) *how = end.reason;
  } catch (const Failure&) {
    // Before the handler is registered; the start-up's first steps cannot fail.
    if (how) *how = ProgramEnd::Reason::Ended;
  }
  return 0;
}

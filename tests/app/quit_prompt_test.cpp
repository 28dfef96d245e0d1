#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/quit_prompt.h"
#include "app/texts.h"
#include "screen/text.h"
#include "support/program_harness.h"
#include "support/reference_program.h"

namespace {

void ExpectPromptShown(const MachineState& s) {
  harness::ExpectText(s, 25, 55, kQuitPrompt, 28);
  EXPECT_EQ(harness::NonBlankCells(s, 25), 6);
  EXPECT_EQ(s.display.cursorRow, 25);
  EXPECT_EQ(s.display.cursorColumn, 61);
}

void ExpectPromptErased(const MachineState& s) {
  harness::ExpectText(s, 25, 55, kQuitEraser, 7);
  EXPECT_EQ(harness::NonBlankCells(s, 25), 0);
  EXPECT_EQ(s.display.cursorRow, 25);
  EXPECT_EQ(s.display.cursorColumn, 61);
  EXPECT_EQ(s.display.textColour, 7);
  EXPECT_EQ(s.display.foregroundColour, 7);
}

std::optional<ProgramEnd::Reason> Confirm(Program& program) {
  try {
    ConfirmQuit(program);
  } catch (const ProgramEnd& end) {
    return end.reason;
  }
  return std::nullopt;
}

// Called directly: Esc returns with the prompt erased, every other key but
// Enter is dropped, Enter ends the run.
TEST(ConfirmQuit, KeysAtThePrompt) {
  struct Case {
    std::vector<KeyString> keys;
    std::optional<ProgramEnd::Reason> end;
    std::size_t left;  // keys still waiting afterwards
  };
  const KeyString esc = KeyString::Char(27), enter = KeyString::Char(13);
  const Case cases[] = {
      {{esc}, std::nullopt, 0},
      {{enter}, ProgramEnd::Reason::Ended, 0},
      {{KeyString::Special(77), KeyString::Char('a'), KeyString::Special(27), esc}, std::nullopt, 0},
      {{KeyString::Special(13), esc, enter}, std::nullopt, 1},
      {{KeyString::Char('y'), enter, esc}, ProgramEnd::Reason::Ended, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    harness::BoundMachine bound;
    Program& program = bound.program;
    for (const KeyString& k : c.keys) TypeKey(bound.state(), k);
    SetTextColour(program.machine, 7);
    EXPECT_EQ(Confirm(program), c.end);
    EXPECT_EQ(bound.state().input.keys.count, c.left);
    if (c.end) {
      ExpectPromptShown(bound.state());
      EXPECT_FALSE(bound.state().display.graphicsShown);
      EXPECT_EQ(bound.state().display.textColour, 7);
    } else {
      ExpectPromptErased(bound.state());
    }
  }
}

// While the prompt waits, its cells blink red in reverse at row 25.
TEST(ConfirmQuit, PromptWhileWaiting) {
  harness::BoundMachine bound(true, {}, 20);
  Program& program = bound.program;
  EXPECT_EQ(Confirm(program), ProgramEnd::Reason::PoweredOff);
  ExpectPromptShown(bound.state());
  EXPECT_EQ(bound.state().schedule.polls, 20u);
}

// Whole runs with the prompt: the board stands still while it waits, the
// arrows typed at it are lost, Esc goes back with window and legend as they
// were, Enter ends the run, the break key breaks it.
TEST(QuitPromptInARun, Outcomes) {
  struct Case {
    const char* script;
    std::uint64_t polls;
    ProgramEnd::Reason how;
    bool open;      // the prompt still shown at the end
    int low, high;  // the window at the end
  };
  const Case cases[] = {
      {"1,@10,esc", 40, ProgramEnd::Reason::PoweredOff, true, 1, 2},
      {"1,@10,esc,esc", 3000, ProgramEnd::Reason::PoweredOff, false, 1, 2},
      {"0,@10,esc,@20,esc", 3000, ProgramEnd::Reason::PoweredOff, false, 1, 2},
      {"1,@10,esc,right,up,down,left,esc", 3000, ProgramEnd::Reason::PoweredOff, false, 1, 2},
      {"1,@10,up,@20,esc,left,esc,@30,right", 3000, ProgramEnd::Reason::PoweredOff, false, 2, 4},
      {"1,@10,esc,enter", 3000, ProgramEnd::Reason::Ended, true, 1, 2},
      {"0,@10,right,esc,@50,enter", 3000, ProgramEnd::Reason::Ended, true, 2, 3},
      {"1,@10,esc,@15,stop", 3000, ProgramEnd::Reason::Break, true, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::vector<ScriptKey> keys = harness::Keys(c.script);
    const harness::Run run = harness::RunWith(keys, c.polls);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.how, c.how);
    const MachineState& s = run.state();
    if (c.how == ProgramEnd::Reason::Break) {
      // "*Break*" follows the prompt in the bottom row.
      harness::ExpectText(s, 25, 55, kQuitPrompt, 28);
      EXPECT_EQ(s.display.text[24][60].code, '*');
      EXPECT_FALSE(s.display.graphicsShown);
      harness::ExpectLegend(s, c.low, c.high);
      continue;
    }
    if (c.open) {
      ExpectPromptShown(s);
    } else {
      ExpectPromptErased(s);
    }
    EXPECT_EQ(s.display.graphicsShown, c.how == ProgramEnd::Reason::PoweredOff);
    // The board and the window, pass by pass, as the reference has them.
    const harness::ReferenceRun ref = harness::ReferenceProgram(keys, c.polls, harness::kClock);
    EXPECT_EQ(ref.quit, c.how == ProgramEnd::Reason::Ended);
    EXPECT_EQ(ref.promptOpen, c.open && c.how == ProgramEnd::Reason::PoweredOff);
    int differs = 0;
    for (std::int16_t x = -1; x <= 2 * ref.n + 1; ++x)
      for (std::int16_t y = -1; y <= 2 * ref.n + 1; ++y) differs += run.program->cellGrid(x, y) != ref.at(x, y);
    EXPECT_EQ(differs, 0);
    EXPECT_EQ(ref.low, c.low);
    EXPECT_EQ(ref.high, c.high);
    harness::ExpectLegend(s, c.low, c.high);
  }
}

}  // namespace

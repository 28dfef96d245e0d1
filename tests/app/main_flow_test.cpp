/*
 * Checks the program's start-up and what a failure does to it, both in whole scripted runs and by
 * calling HandleFailure directly. A failure in the palette set-up leads on to the title with eight
 * colours; one in another step must surface as a ProgramEnd with reason Ended and leave the text
 * screen untouched. FailingKeyboard raises such a failure at a chosen poll inside RunProgram, so
 * the same rule is tested through the real flow. The last test compares runs made before and after
 * a different one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/main_flow.h"
#include "app/texts.h"
#include "automaton/grid.h"
#include "board/geometry.h"
#include "screen/graphics.h"
#include "screen/text.h"
#include "support/program_harness.h"

namespace {

constexpr std::int16_t kPaletteTable[16] = {-1, 0x00F, 0x0AF, 0x0FF, 0x0FA, 0x0F0, 0xFF0, -1,
                                            -1, 0x00F, 0x0F0, 0x0FF, 0xF00, 0xF0F, 0xFF0, 0x999};
// The default 4096-colour palette where the table says -1: black, white, grey.
constexpr std::uint16_t kShownWith16[16] = {0x000, 0x00F, 0x0AF, 0x0FF, 0x0FA, 0x0F0, 0xFF0, 0xFFF,
                                            0x777, 0x00F, 0x0F0, 0x0FF, 0xF00, 0xF0F, 0xFF0, 0x999};
// Eight digital colours, 2-6 swapped to cyan, green, yellow, red, magenta.
constexpr std::uint16_t kFallback[8] = {0, 1, 3, 2, 6, 4, 5, 7};

TEST(InitPalette, WritesEveryElement) {
  std::int16_t table[16];
  // 0x123 occurs nowhere in kPaletteTable, so an element that InitPalette skipped would fail the
  // comparison.
  for (auto& v : table) v = 0x123;
  InitPalette(table);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(table[i], kPaletteTable[i]) << "element " << i;
}

// The table and the display are checked apart because they differ where the table holds -1:
// elements 0, 7 and 8 stay -1 in the program, while the display shows 0x000, 0xFFF and 0x777.
TEST(MainFlow, SixteenColourPalette) {
  const harness::Run run = harness::RunScript("1", 100);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.state().display.colourMode, 3);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(run.state().display.palette[i], kShownWith16[i]) << "entry " << i;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(run.program->paletteTable[i], kPaletteTable[i]) << "element " << i;
}

// Without the 16-colour capability the palette set-up fails, the fallback
// palette is set and the flow goes on at the title, then the board, as usual.
TEST(MainFlow, EightColourFallback) {
  {
    // With no key in the script, the run is still at the title when its three polls are used up,
    // so the title's text can be checked under the fallback palette.
    const harness::Run run = harness::RunScript("", 3, false);
    EXPECT_EQ(run.how, ProgramEnd::Reason::PoweredOff);
    EXPECT_EQ(run.state().display.colourMode, 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(run.state().display.palette[i], kFallback[i]) << "entry " << i;
    harness::ExpectText(run.state(), 10, 16, kTitleLine, 7);
    harness::ExpectText(run.state(), 16, 33, kHitAnyKey, 28);
    EXPECT_EQ(run.state().display.cursorRow, 17);
  }
  const harness::Run run = harness::RunScript("0,@100,right", 2000, false);
  EXPECT_EQ(run.how, ProgramEnd::Reason::PoweredOff);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(run.state().display.palette[i], kFallback[i]) << "entry " << i;
  EXPECT_EQ(run.program->boardRadius, 30);
  EXPECT_EQ(harness::Pixel(run.state(), 320, 6), 7);  // the outer outline's top corner
  // The right key at poll 100 has moved the window from 1-2 to 2-3, which shows that the board
  // takes keys after the fallback too.
  harness::ExpectLegend(run.state(), 2, 3);
}

// The handler, given the step a failure arose in: the fallback for the
// palette set-up only, the end of the run for every other step.
TEST(HandleFailure, PaletteSetUpFallsBackToEightColours) {
  for (const bool sixteenColour : {true, false}) {
    harness::BoundMachine bound(sixteenColour);
    Program& program = bound.program;
    // With sixteen colours, the mode and one palette entry are changed first, as if the set-up had
    // failed halfway; the fallback then has to undo both. The other round starts from an untouched
    // eight-colour machine.
    if (sixteenColour) {
      SetScreenMode(program.machine, 0, 3, 0, 0);
      SetPaletteEntry(program.machine, 2, 0x123);
    }
    const StartupStep next = HandleFailure(program, Failure{kIllegalFunctionCall}, StartupStep::PaletteSetUp);
    EXPECT_EQ(next, StartupStep::Title);
    EXPECT_EQ(bound.state().display.colourMode, 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bound.state().display.palette[i], kFallback[i]) << "entry " << i;
    for (int row = 1; row <= kTextRows; ++row) EXPECT_EQ(harness::NonBlankCells(bound.state(), row), 0);
    EXPECT_TRUE(bound.state().display.graphicsShown);
  }
}

TEST(HandleFailure, EveryOtherStepEndsTheRunSilently) {
  const StartupStep steps[] = {StartupStep::ClearScreen, StartupStep::SeedRandom,  StartupStep::RegisterHandler,
                               StartupStep::InitPalette, StartupStep::Title,       StartupStep::BoardSize,
                               StartupStep::Geometry,    StartupStep::CreateGrid,  StartupStep::DrawBoard,
                               StartupStep::SeedCentre,  StartupStep::RunAutomaton};
  // Each step gets a machine of its own, so what one failure leaves behind cannot hide what the
  // next one does.
  for (const StartupStep step : steps) {
    SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(step));
    harness::BoundMachine bound;
    Program& program = bound.program;
    SetScreenMode(program.machine, 0, 3, 0, 0);
    // The cursor is put away from the top left corner so that clearing the screen or printing a
    // message would show up as a moved cursor in the checks below.
    SetTextCursor(program.machine, 25, 55);
    const std::uint16_t palette2 = bound.state().display.palette[2];
    // Stays empty if HandleFailure returns instead of throwing, which the ASSERT below reports
    // before the value is read.
    std::optional<ProgramEnd::Reason> how;
    try {
      HandleFailure(program, Failure{kSubscriptOutOfRange}, step);
    } catch (const ProgramEnd& end) {
      how = end.reason;
    }
    ASSERT_TRUE(how.has_value());
    EXPECT_EQ(*how, ProgramEnd::Reason::Ended);
    EXPECT_FALSE(bound.state().display.graphicsShown);
    EXPECT_EQ(bound.state().display.colourMode, 3);
    EXPECT_EQ(bound.state().display.palette[2], palette2);
    for (int row = 1; row <= kTextRows; ++row) EXPECT_EQ(harness::NonBlankCells(bound.state(), row), 0);
    EXPECT_EQ(bound.state().display.cursorRow, 25);
    EXPECT_EQ(bound.state().display.cursorColumn, 55);
  }
}

// A machine whose keyboard fails at one poll, as a platform operation can:
// the failure arises in whatever step made that poll.
class FailingKeyboard final : public Machine {
 public:
  FailingKeyboard(std::vector<KeyString> keys, std::uint64_t failAt, std::uint64_t polls)
      : Machine(true), keys_(std::move(keys)), failAt_(failAt), polls_(polls) {
    // Keys and the failure are both chosen by poll number, so the hook has to see each poll in
    // turn.
    state.schedule.pollAttention = 1;
  }
  // The failure is tested before a key is typed, so the poll numbered failAt_ adds no input. The
  // text and the cursor are saved right before the throw, which makes any later difference the
  // work of the failure's handling.
  void keyboardPolled() override {
    if (state.schedule.polls == failAt_) {
      textBefore.assign(&state.display.text[0][0], &state.display.text[0][0] + kTextRows * kTextColumns);
      cursorBefore = {state.display.cursorRow, state.display.cursorColumn};
      throw Failure{kIllegalFunctionCall};
    }
    // Ends a run that never reaches its failure, so a broken case fails its checks and does not
    // hang.
    if (state.schedule.polls > polls_) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
    // Poll n types keys_[n - 1]: the first poll types keys_[0], and polls beyond the list type
    // nothing.
    if (state.schedule.polls <= keys_.size()) TypeKey(state, keys_[state.schedule.polls - 1]);
  }
  void service() override {}
  // No key can arrive during a blocking wait here, so the wait ends the run.
  void waitForKey() override { throw ProgramEnd{ProgramEnd::Reason::PoweredOff}; }
  TimeOfDay timeOfDay() override { return harness::kClock; }

  // Filled only when the failure is thrown; an empty vector means that it never was, and the test
  // checks the size before indexing.
  std::vector<TextCell> textBefore;
  std::pair<int, int> cursorBefore{0, 0};

 private:
  std::vector<KeyString> keys_;
  std::uint64_t failAt_, polls_;
};

TEST(MainFlow, FailureAfterThePaletteEndsTheRunSilently) {
  struct Case {
    const char* where;
    std::vector<KeyString> keys;  // one typed before each poll
    std::uint64_t failAt;
  };
  // Each failAt has to fall while the named step is polling. For the quit prompt, "1" is typed at
  // poll 1 and Esc at poll 4, so poll 6 comes with the prompt open; at the title no key is typed,
  // so poll 3 is still there.
  const Case cases[] = {
      {"title", {}, 3},
      {"update loop", {KeyString::Char('1')}, 500},
      {"update loop, large board", {KeyString::Char('0'), {}, KeyString::Special(77)}, 2},
      {"quit prompt", {KeyString::Char('1'), {}, {}, KeyString::Char(27)}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // The limit of 100000 polls lies far beyond the largest failAt, 500, so the power-off cannot
    // come first.
    FailingKeyboard m(c.keys, c.failAt, 100000);
    // Starts as a reason other than the expected one, so the check passes only if RunProgram sets
    // it.
    ProgramEnd::Reason how = ProgramEnd::Reason::PoweredOff;
    Program program(m);
    EXPECT_EQ(RunProgram(program, &how), 0);
    EXPECT_EQ(how, ProgramEnd::Reason::Ended);
    // Equal counts show that the program did not poll the keyboard again after the failure.
    EXPECT_EQ(m.state.schedule.polls, c.failAt);
    EXPECT_FALSE(m.state.display.graphicsShown);
    // Nothing written on the way out.
    ASSERT_EQ(m.textBefore.size(), static_cast<std::size_t>(kTextRows * kTextColumns));
    // Differing cells are counted and checked once, so a screen full of changes gives one failure
    // message, not one for each cell.
    int changed = 0;
    for (int i = 0; i < kTextRows * kTextColumns; ++i) {
      const TextCell& now = m.state.display.text[i / kTextColumns][i % kTextColumns];
      const TextCell& before = m.textBefore[static_cast<std::size_t>(i)];
      changed += now.code != before.code || now.attribute != before.attribute || now.half != before.half;
    }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(m.state.display.cursorRow, m.cursorBefore.first);
    EXPECT_EQ(m.state.display.cursorColumn, m.cursorBefore.second);
  }
}

// Each run starts from the program as loaded, whatever ran before.
TEST(MainFlow, RunsDoNotShareState) {
  const std::vector<ScriptKey> keys = harness::Keys("0,@50,right");
  const harness::Run first = harness::RunWith(keys, 3000);
  // The run in between has the small board, other keys and eight colours, so anything it left
  // behind would make the third run differ from the first.
  const harness::Run other = harness::RunScript("1,@10,up,up", 5000, false);
  const harness::Run again = harness::RunWith(keys, 3000);
  EXPECT_TRUE(again.program->cellGrid.cells == first.program->cellGrid.cells);
  EXPECT_TRUE(again.state().display.pages[0] == first.state().display.pages[0]);
}

}  // namespace

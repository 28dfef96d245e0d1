#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/main_flow.h"
#include "app/texts.h"
#include "board/geometry.h"
#include "support/program_harness.h"

namespace {

struct Line {
  int row, column;
  std::string_view text;
  std::uint8_t attribute;
  int columns;  // how many text columns it fills
};

const Line kTitleLines[] = {
    {10, 16, kTitleLine, 7, 33},
    {13, 16, kCreditLine, 7, 34},
    {16, 33, kHitAnyKey, 28, 11},
    {19, 16, kSubtitleLine, 7, 44},
};

// No key comes: the run powers off while the title waits.
TEST(Title, FourLinesAndTheCursor) {
  for (const bool sixteenColour : {true, false}) {
    SCOPED_TRACE(sixteenColour ? "16 colours" : "8 colours");
    const harness::Run run = harness::RunScript("", 5, sixteenColour);
    EXPECT_EQ(run.how, ProgramEnd::Reason::PoweredOff);
    EXPECT_EQ(run.state().schedule.polls, 5u);
    const MachineState& s = run.state();
    for (const Line& line : kTitleLines) {
      SCOPED_TRACE(testing::Message() << "row " << line.row);
      harness::ExpectText(s, line.row, line.column, line.text, line.attribute);
      EXPECT_EQ(harness::NonBlankCells(s, line.row, 1, line.column - 1), 0);
      EXPECT_EQ(harness::NonBlankCells(s, line.row, line.column + line.columns, kTextColumns), 0);
    }
    for (int row = 1; row <= kTextRows; ++row) {
      if (row == 10 || row == 13 || row == 16 || row == 19) continue;
      EXPECT_EQ(harness::NonBlankCells(s, row), 0) << row;
    }
    EXPECT_EQ(s.display.cursorRow, 17);
    EXPECT_EQ(s.display.cursorColumn, 1);
    EXPECT_EQ(s.display.textColour, 7);
    EXPECT_EQ(s.display.foregroundColour, 7);
    EXPECT_EQ(harness::CountNonZero(s), 0) << "the title draws no graphics";
  }
}

// The key that ends the title sets the board's size; only the one character
// "0" gives the large board.
TEST(Title, KeyChoosesTheBoard) {
  struct Case {
    std::vector<ScriptKey> keys;
    int radius;
    KeyString titleKey;
  };
  const KeyString zero = KeyString::Char('0');
  const Case cases[] = {
      {harness::Keys("0"), 30, zero},
      {harness::Keys("1"), 18, KeyString::Char('1')},
      {harness::Keys("enter"), 18, KeyString::Char(13)},
      {harness::Keys("right"), 18, KeyString::Special(77)},
      {harness::Keys("esc"), 18, KeyString::Char(27)},
      {harness::Keys("1,0"), 18, KeyString::Char('1')},
      {harness::Keys("@3,0"), 30, zero},  // after three empty polls
      // Character 0 and then "0": a special key, not the key "0".
      {{ScriptKey{ScriptKey::Kind::Key, KeyString::Special('0'), 0}}, 18, KeyString::Special('0')},
      {{ScriptKey{ScriptKey::Kind::Key, KeyString::Char(0x82), 0}}, 18, KeyString::Char(0x82)},
      {harness::Keys("ctrl-s,a,0"), 30, zero},  // the pause and the key that ends it are no title keys
  };
  for (const Case& c : cases) {
    const harness::Run run = harness::RunWith(c.keys, 50);
    EXPECT_EQ(run.how, ProgramEnd::Reason::PoweredOff);
    EXPECT_EQ(run.program->boardRadius, c.radius) << "case " << (&c - cases);
    EXPECT_EQ(run.program->titleKey, c.titleKey) << "case " << (&c - cases);
    EXPECT_EQ(run.program->cellApothem, c.radius == 30 ? 3.0f : 5.0f);
    // The title is gone and the board is there.
    EXPECT_EQ(harness::NonBlankCells(run.state(), 10), 0);
    EXPECT_EQ(harness::Pixel(run.state(), 320, c.radius == 30 ? 6 : 3), 7);
  }
}

TEST(Title, KeyWaitingEndsItAtOnce) {
  const harness::Run run = harness::RunScript("0", 1);
  EXPECT_EQ(run.program->boardRadius, 30);
  EXPECT_EQ(run.program->titleKey, KeyString::Char('0'));
  // The first pass has already updated its cell when its poll powers off.
  EXPECT_EQ(run.state().schedule.polls, 1u);
}

}  // namespace

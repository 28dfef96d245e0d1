/*
 * These tests type keys, Break and Pause into a fake machine and check what the next service call
 * does with them. Ordinary keys queue up for PollKey, while Break and Pause take effect inside
 * whichever service is called next. A run that ends arrives as a thrown ProgramEnd, which EndOf
 * turns into its reason. During a pause the fake plays one prepared event per wait, and its wait
 * counter shows how often the program was held.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/program_run.h"
#include "screen/text.h"
#include "screen_fixture.h"

namespace screen_test {
namespace {

using Event = FakeMachine::Event;

// A different key for every n, ordinary and special ones mixed.
KeyString NthKey(int n) {
  // The code runs from 1 to 251 and is never 0: n = 250 gives 251, and n = 251 starts again at 1.
  const auto code = static_cast<std::uint8_t>(n % 251 + 1);
  return n % 3 == 0 ? KeyString::Special(code) : KeyString::Char(code);
}

struct KeyboardServiceTest : ScreenTest {
  // The text row `row` from `column` on, as far as `length` cells.
  std::string TextAt(int row, int column, std::size_t length) const {
    // Row and column count from 1 as on the screen, so TextAt(3, 1, 7) reads text[2][0] to
    // text[2][6]. The cells asked for must fit in the row, as nothing here checks that.
    std::string out;
    for (std::size_t i = 0; i < length; ++i)
      out.push_back(static_cast<char>(s.display.text[row - 1][column - 1 + static_cast<int>(i)].code));
    return out;
  }
  // Runs `step` and returns why the run ended, failing the test if it goes on.
  template <typename F>
  ProgramEnd::Reason EndOf(F&& step) {
    try {
      step();
    } catch (const ProgramEnd& end) {
      return end.reason;
    }
    // The failure is recorded here, so the test fails even where the caller expects the Ended
    // returned below.
    ADD_FAILURE() << "the run went on";
    return ProgramEnd::Reason::Ended;
  }
};

TEST_F(KeyboardServiceTest, NothingWaiting) {
  // An empty result must come back at once. Waiting would make the fake, which has no event
  // prepared, power off.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(PollKey(m).empty());
}

TEST_F(KeyboardServiceTest, EachKeyOnceInOrder) {
  TypeKey(s, KeyString::Char('0'));
  TypeKey(s, kKeyUp);
  TypeKey(s, kKeyEsc);
  EXPECT_EQ(PollKey(m), KeyString::Char('0'));
  EXPECT_EQ(PollKey(m), kKeyUp);
  const KeyString esc = PollKey(m);
  EXPECT_EQ(esc.length, 1);
  EXPECT_EQ(esc.bytes[0], 27);
  EXPECT_TRUE(PollKey(m).empty());
  EXPECT_TRUE(PollKey(m).empty());
}

TEST_F(KeyboardServiceTest, TheBufferGrowsRatherThanDropKeys) {
  // The reads in between leave a partly used buffer. With {50, 30, 100}, 20 keys are waiting when
  // 100 more arrive, and all 120 must come out in typed order, starting with key 30.
  const struct {
    int typedFirst, readBetween, typedThen;
  } cases[] = {{1000, 0, 0}, {64, 0, 1}, {50, 30, 100}, {63, 62, 200}, {10, 10, 70}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typedFirst << ", read " << c.readBetween << ", " << c.typedThen);
    // A fresh buffer each time: the one before has grown already.
    FakeMachine fresh(true);
    int typed = 0, read = 0;
    for (; typed < c.typedFirst; ++typed) TypeKey(fresh.state, NthKey(typed));
    for (; read < c.readBetween; ++read) EXPECT_EQ(PollKey(fresh), NthKey(read)) << read;
    for (; typed < c.typedFirst + c.typedThen; ++typed) TypeKey(fresh.state, NthKey(typed));
    for (; read < typed; ++read) EXPECT_EQ(PollKey(fresh), NthKey(read)) << read;
    EXPECT_TRUE(PollKey(fresh).empty());
  }
}

TEST_F(KeyboardServiceTest, BreakEndsTheRunAtTheNextServiceCall) {
  // Each call would leave a trace if it ran: PollKey would take the waiting key, the drawing calls
  // would repaint pixel (0, 0), and the palette calls would set entry 1 to 0.
  const std::vector<std::pair<const char*, std::function<void(Machine&)>>> calls = {
      {"PollKey", [](Machine& p) { PollKey(p); }},
      {"CheckBreakKeys", [](Machine& p) { CheckBreakKeys(p); }},
      {"WriteText", [](Machine& p) { WriteText(p, "x", false); }},
      {"SetTextCursor", [](Machine& p) { SetTextCursor(p, 1, 1); }},
      {"SetTextColour", [](Machine& p) { SetTextColour(p, 1); }},
      {"ClearScreen", [](Machine& p) { ClearScreen(p, ClearWhat::Whole); }},
      {"SetScreenMode", [](Machine& p) { SetScreenMode(p, 0, 3, 0, 0); }},
      {"SetPaletteEntry", [](Machine& p) { SetPaletteEntry(p, 1, 0); }},
      {"LoadPalette", [](Machine& p) { LoadPalette(p, std::vector<std::int16_t>(16, 0), 0); }},
      {"DrawLine", [](Machine& p) { DrawLine(p, 0, 0, 9, 9, 1); }},
      {"DrawCircle", [](Machine& p) { DrawCircle(p, 50.0f, 50.0f, 5.0f, 1); }},
      {"FloodFill", [](Machine& p) { FloodFill(p, 50.0f, 50.0f, 1, 1); }},
      {"EndProgram", [](Machine& p) { EndProgram(p); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    FakeMachine fresh(true);
    MachineState& state = fresh.state;
    CheckBreakKeys(fresh);  // the first service visit has been
    TypeKey(state, KeyString::Char('a'));
    state.display.cursorRow = 12;
    state.display.cursorColumn = 30;
    state.display.pages[0][0] = 2;
    TypeBreak(state);
    EXPECT_EQ(EndOf([&] { call(fresh); }), ProgramEnd::Reason::Break);
    std::string shown;
    // Row 12, column 30, where the cursor was put, is text[11][29].
    for (int i = 0; i < 7; ++i) shown.push_back(static_cast<char>(state.display.text[11][29 + i].code));
    EXPECT_EQ(shown, "*Break*");
    // The call itself never ran, and the run ended as EndProgram ends it.
    EXPECT_EQ(state.display.pages[0][0], 2);
    // The 'a' is still waiting, so the break left the typed keys alone.
    EXPECT_EQ(state.input.keys.count, 1u);
    EXPECT_EQ(state.display.palette[1], 0x00F);
    EXPECT_FALSE(state.display.graphicsShown);
    EXPECT_TRUE(state.display.functionKeyRowShown);
    EXPECT_TRUE(state.display.cursorShown);
  }
}

TEST_F(KeyboardServiceTest, EndProgramWritesNoText) {
  Pixel(5, 5) = 4;
  const MachineState before = s;
  EXPECT_EQ(EndOf([this] { EndProgram(m); }), ProgramEnd::Reason::Ended);
  // ExpectSameScreen does not compare the three display flags, so they can change here and are
  // checked separately.
  ExpectSameScreen(before, s);
  EXPECT_FALSE(s.display.graphicsShown);
  EXPECT_TRUE(s.display.functionKeyRowShown);
  EXPECT_TRUE(s.display.cursorShown);
}

TEST_F(KeyboardServiceTest, BreakAtTheBottomOfTheScreen) {
  SetTextCursor(m, 25, 55);
  WriteText(m, "\x8F\x49\x97\xB9\x81\x48", false);
  TypeBreak(s);
  EXPECT_EQ(EndOf([this] { PollKey(m); }), ProgramEnd::Reason::Break);
  // The six bytes written from column 55 fill columns 55 to 60, so the message starts at 61.
  EXPECT_EQ(TextAt(25, 61, 7), "*Break*");
}

TEST_F(KeyboardServiceTest, PauseHoldsUntilTheNextKeyAndConsumesIt) {
  // Each event answers one wait, and {} is a wake-up that brings no key. The third row therefore
  // needs three waits before 'x' ends the pause.
  const struct {
    const char* why;
    std::vector<Event> whileWaiting;
  } cases[] = {
      {"a key at once", {{Event::Kind::Key, KeyString::Char('x')}}},
      {"a special key", {{Event::Kind::Key, kKeyDown}}},
      {"wakes without a key first", {{}, {}, {Event::Kind::Key, KeyString::Char('x')}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeMachine fresh(true);
    fresh.whileWaiting = c.whileWaiting;
    CheckBreakKeys(fresh);
    TypeKey(fresh.state, KeyString::Char('a'));  // typed before the pause: kept
    TypePause(fresh.state);
    EXPECT_EQ(PollKey(fresh), KeyString::Char('a'));
    EXPECT_EQ(fresh.waits, c.whileWaiting.size());
    // The key that ended the pause is used up and never reaches the program.
    EXPECT_TRUE(PollKey(fresh).empty());
    // The hold is over: keys reach the program again.
    TypeKey(fresh.state, KeyString::Char('b'));
    // If the hold were still on, a further wait would find no event left and the fake would power
    // off.
    for (int i = 0; i < 3 * kServiceInterval; ++i) CheckBreakKeys(fresh);
    EXPECT_EQ(PollKey(fresh), KeyString::Char('b'));
    EXPECT_EQ(fresh.waits, c.whileWaiting.size());
  }
}

TEST_F(KeyboardServiceTest, BreakDuringAPauseBreaks) {
  // The first wait brings nothing and the second brings Break, hence the two waits counted below.
  m.whileWaiting = {{}, {Event::Kind::Break, {}}};
  CheckBreakKeys(m);
  s.display.cursorRow = 3;
  s.display.cursorColumn = 1;
  TypePause(s);
  EXPECT_EQ(EndOf([this] { DrawLine(m, 0, 0, 5, 0, 1); }), ProgramEnd::Reason::Break);
  EXPECT_EQ(m.waits, 2u);
  EXPECT_EQ(TextAt(3, 1, 7), "*Break*");
  // The line was never drawn, because the run ended before DrawLine did its work.
  EXPECT_EQ(CountPixels(1), 0);
}

TEST_F(KeyboardServiceTest, BreakAndPauseTypedTogetherBreakAtOnce) {
  CheckBreakKeys(m);
  TypePause(s);
  TypeBreak(s);
  EXPECT_EQ(EndOf([this] { PollKey(m); }), ProgramEnd::Reason::Break);
  // Break wins although Pause was typed first. Had the pause been entered, the fake would have
  // ended the run with PoweredOff instead.
  EXPECT_EQ(m.waits, 0u);
}

}  // namespace
}  // namespace screen_test

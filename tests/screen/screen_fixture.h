#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "screen/failure.h"
#include "screen/keyboard.h"
#include "screen/machine.h"

namespace screen_test {

// A machine that does nothing by itself. Each time the program waits for a
// key it plays the next prepared event; with none left it powers off, so that
// a hold that never ends fails the test instead of hanging it.
class FakeMachine final : public Machine {
 public:
  struct Event {
    enum class Kind { Nothing, Key, Break, Pause } kind = Kind::Nothing;
    KeyString key;
  };

  explicit FakeMachine(bool sixteenColourCapable) : Machine(sixteenColourCapable) {}

  std::vector<Event> whileWaiting;
  std::size_t waits = 0;

  void keyboardPolled() override {}
  void service() override {}
  void waitForKey() override {
    if (waits >= whileWaiting.size()) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
    const Event& e = whileWaiting[waits++];
    switch (e.kind) {
      case Event::Kind::Nothing: break;
      case Event::Kind::Key: TypeKey(state, e.key); break;
      case Event::Kind::Break: TypeBreak(state); break;
      case Event::Kind::Pause: TypePause(state); break;
    }
  }
  TimeOfDay timeOfDay() override { return TimeOfDay{12, 0, 0, 0}; }
};

// A fresh machine for each test: 16-colour hardware
// unless the derived fixture says otherwise.
class ScreenTest : public ::testing::Test {
 public:
  explicit ScreenTest(bool sixteenColourCapable = true) : m(sixteenColourCapable), s(m.state) {}

  std::uint8_t& Pixel(int x, int y, int page = 0) {
    return s.display.pages[page][static_cast<std::size_t>(y * kScreenWidth + x)];
  }
  int CountPixels(std::uint8_t colour, int page = 0) const {
    int n = 0;
    for (const std::uint8_t p : s.display.pages[page]) n += p == colour;
    return n;
  }

  FakeMachine m;
  MachineState& s;
};

class EightColourTest : public ScreenTest {
 protected:
  EightColourTest() : ScreenTest(false) {}
};

// The code of the Failure that `f` raises, 0 when it raises none.
template <typename F>
std::int16_t FailureCode(F&& f) {
  try {
    f();
  } catch (const Failure& e) {
    return e.code;
  }
  return 0;
}

// Everything a person could see of the machine, for "nothing changed".
inline void ExpectSameScreen(const MachineState& before, const MachineState& after) {
  EXPECT_EQ(before.display.mode, after.display.mode);
  EXPECT_EQ(before.display.colourMode, after.display.colourMode);
  EXPECT_EQ(before.display.activePage, after.display.activePage);
  EXPECT_EQ(before.display.displayPage, after.display.displayPage);
  EXPECT_TRUE(before.display.pages[0] == after.display.pages[0]);
  EXPECT_TRUE(before.display.pages[1] == after.display.pages[1]);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(before.display.palette[i], after.display.palette[i]) << "palette entry " << i;
  EXPECT_EQ(before.display.foregroundColour, after.display.foregroundColour);
  EXPECT_EQ(before.display.textColour, after.display.textColour);
  EXPECT_EQ(before.display.cursorRow, after.display.cursorRow);
  EXPECT_EQ(before.display.cursorColumn, after.display.cursorColumn);
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < kTextColumns; ++c) {
      const TextCell& a = before.display.text[r][c];
      const TextCell& b = after.display.text[r][c];
      EXPECT_TRUE(a.code == b.code && a.attribute == b.attribute && a.half == b.half)
          << "text cell row " << r + 1 << " column " << c + 1;
    }
}

}  // namespace screen_test

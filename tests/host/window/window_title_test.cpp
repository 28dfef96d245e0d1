/*
 * Checks the window title as a pure function of the speed and a few facts about the board, with no
 * window opened. Each row of one table pairs these inputs with the whole expected title, so the
 * order of the parts, the commas and the digit grouping are all covered.
 */
#include "host/window/window_title.h"

#include <gtest/gtest.h>

#include "services/pace/speed.h"

namespace {

// What the title says of each fate, and the speed grouped as the polls are.
TEST(WindowTitle, SaysWhatIsTrueOfEachFate) {
  // The facts are given in order as recording, settled and the board's text. A board that died is
  // settled too, but gets its own ending instead of the advice to move the rule window.
  const struct {
    const char* why;
    std::uint64_t speed;
    TitleFacts facts;
    const char* title;
  } cases[] = {
      {"before the board", 1000, {}, "Quolbrin (speed 1,000)"},
      {"unlimited", kUnlimitedSpeed, {}, "Quolbrin (speed max)"},
      {"a large speed",
       131072,
       {false, false, "[1, 2], 405,394 polls, 3 live"},
       "Quolbrin (speed 131,072, [1, 2], 405,394 polls, 3 live)"},
      {"open", 1, {false, false, "[1, 2], 1,260 polls, 9 live"}, "Quolbrin (speed 1, [1, 2], 1,260 polls, 9 live)"},
      {"settled",
       1024,
       {false, true, "[1, 2], 228,000 polls, 1,271 live"},
       "Quolbrin (speed 1,024, [1, 2], 228,000 polls, 1,271 live, settled: moving the rule window may change it)"},
      {"settled while recording",
       kUnlimitedSpeed,
       {true, true, "[1, 2], 228,000 polls, 1,271 live"},
       "Quolbrin (speed max, recording, [1, 2], 228,000 polls, 1,271 live, settled: moving the rule window may "
       "change it)"},
      {"died",
       1000,
       {false, true, "[5, 6], 3,000 polls, 0 live, died"},
       "Quolbrin (speed 1,000, [5, 6], 3,000 polls, 0 live, died: no rule window brings it back)"},
      {"cycling",
       1000,
       {false, false, "[1, 1], 9,000,000 polls, 12 live, cycling: repeats every 6,292,023 polls, 10 cells flicker"},
       "Quolbrin (speed 1,000, [1, 1], 9,000,000 polls, 12 live, cycling: repeats every 6,292,023 polls, 10 cells "
       "flicker)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(WindowTitle(c.speed, c.facts), c.title);
    // Rows with empty facts must give the same title when the second argument is left out.
    if (!c.facts.recording && !c.facts.settled && c.facts.board.empty()) {
      EXPECT_EQ(WindowTitle(c.speed), c.title);
    }
  }
}

}  // namespace

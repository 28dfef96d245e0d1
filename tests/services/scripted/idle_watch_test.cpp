// The idle watch, on which the window's promise to sleep while the program
// waits for a key stands, and the headless power-off at a wait: each of its
// conditions alone keeps it awake.
#include <gtest/gtest.h>

#include "automaton/random.h"
#include "screen/program_run.h"
#include "screen/screen_fixture.h"
#include "services/keys/key_script.h"
#include "services/scripted/idle_watch.h"

namespace {

TEST(IdleWatch, WaitingOnlyWhenNothingButPollsHappened) {
  const struct {
    const char* why;
    bool keyTyped;    // a key is in the buffer, not yet read
    bool scriptLeft;  // the script has a key still to type
    bool polled;      // polls went by since the last look
    bool changed;     // something shown changed since the last look
    int drawn;        // random numbers drawn since the last look
    bool waiting;
  } cases[] = {
      {"only polls went by", false, false, true, false, 0, true},
      {"a key waits to be read", true, false, true, false, 0, false},
      {"the script types more", false, true, true, false, 0, false},
      {"no polls: the program is busy", false, false, false, false, 0, false},
      {"the screen changed", false, false, true, true, 0, false},
      {"the board runs", false, false, true, true, 2000, false},
      // A board that died out or settled runs on, drawing two numbers a
      // pass, though nothing it draws changes what is shown.
      {"a settled board runs", false, false, true, false, 2000, false},
      {"one number drawn", false, false, true, false, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    screen_test::FakeMachine m(true);
    Program program(m);
    const ProgramView view(program);
    MachineState& state = m.state;
    ScriptPlayer script{c.scriptLeft ? ParseKeyScript("@100,a").keys : std::vector<ScriptKey>{}, {}, 0};
    IdleWatch watch;
    watch.look(state, view);
    if (c.keyTyped) TypeKey(state, KeyString::Char('a'));
    if (c.polled) state.schedule.polls += 10;
    if (c.changed) ++state.display.changes;
    for (int i = 0; i < c.drawn; ++i) NextRandom(program);
    EXPECT_EQ(watch.waiting(state, view, script), c.waiting);
    // Each answer looks again: with nothing new since, there were no polls.
    EXPECT_FALSE(watch.waiting(state, view, script));
  }
}

}  // namespace

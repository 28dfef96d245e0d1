// The idle watch, on which the window's promise to sleep while the program
// waits for a key stands: each of its conditions alone keeps it awake.
#include <gtest/gtest.h>

#include "host/common/idle_watch.h"
#include "host/common/key_script.h"

namespace {

TEST(IdleWatch, WaitingOnlyWhenNothingButPollsHappened) {
  const struct {
    const char* why;
    bool keyTyped;    // a key is in the buffer, not yet read
    bool scriptLeft;  // the script has a key still to type
    bool polled;      // polls went by since the last look
    bool changed;     // something shown changed since the last look
    bool waiting;
  } cases[] = {
      {"only polls went by", false, false, true, false, true},
      {"a key waits to be read", true, false, true, false, false},
      {"the script types more", false, true, true, false, false},
      {"no polls: the program is busy", false, false, false, false, false},
      {"the screen changed", false, false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    MachineState state(true);
    ScriptPlayer script{c.scriptLeft ? ParseKeyScript("@100,a").keys : std::vector<ScriptKey>{}, {}, 0};
    IdleWatch watch;
    watch.look(state);
    if (c.keyTyped) TypeKey(state, KeyString::Char('a'));
    if (c.polled) state.schedule.polls += 10;
    if (c.changed) ++state.display.changes;
    EXPECT_EQ(watch.waiting(state, script), c.waiting);
    // Each answer looks again: with nothing new since, there were no polls.
    EXPECT_FALSE(watch.waiting(state, script));
  }
}

}  // namespace

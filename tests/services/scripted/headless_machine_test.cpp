#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/main_flow.h"
#include "screen/keyboard.h"
#include "services/keys/key_record.h"
#include "services/scripted/headless_machine.h"

namespace {

// A machine and a program on it for direct polling, as the program's own
// loops poll it.
struct Bound {
  HeadlessMachine m;
  Program program;
  Bound(const char* script, std::optional<std::uint64_t> polls)
      : m(MachineSettings{true, TimeOfDay{12, 0, 0, 0}, ParseKeyScript(script).keys, polls}), program(m) {}
  Bound(const Bound&) = delete;
  Bound& operator=(const Bound&) = delete;
};

// What one poll returned, as text: "" for no key, the character otherwise.
std::string Poll(Program& program) {
  const KeyString k = PollKey(program.machine);
  return k.empty() ? std::string() : std::string(1, static_cast<char>(k.bytes[0]));
}

std::optional<ProgramEnd::Reason> EndOfPoll(Program& program) {
  try {
    PollKey(program.machine);
  } catch (const ProgramEnd& end) {
    return end.reason;
  }
  return std::nullopt;
}

TEST(HeadlessMachine, KeysAtNAreSeenByPollNPlusOne) {
  Bound b{"a,@3,b,@5,c,d", std::nullopt};
  const char* expected[] = {"a", "", "", "b", "", "c", "d", "", ""};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(Poll(b.program), expected[i]);
    EXPECT_EQ(b.m.state.schedule.polls, i + 1);
  }
}

TEST(HeadlessMachine, AnswersExactlyTheGivenPollsThenPowersOff) {
  for (const std::uint64_t n : {0u, 1u, 3u, 50u}) {
    SCOPED_TRACE(n);
    // A key due at the last answered count would be seen by the poll that
    // never comes.
    std::string script = "@";
    script += std::to_string(n);
    script += ",a";
    Bound b{script.c_str(), n};
    for (std::uint64_t i = 0; i < n; ++i) ASSERT_EQ(Poll(b.program), "");
    EXPECT_EQ(EndOfPoll(b.program), ProgramEnd::Reason::PoweredOff);
    EXPECT_EQ(b.m.state.schedule.polls, n);
  }
}

TEST(HeadlessMachine, WholeProgramPowersOffAfterItsPolls) {
  for (const char* script : {"0", "1"}) {
    SCOPED_TRACE(script);
    HeadlessMachine m{MachineSettings{true, TimeOfDay{12, 0, 0, 0}, ParseKeyScript(script).keys, 2500}};
    ProgramEnd::Reason how = ProgramEnd::Reason::Ended;
    EXPECT_EQ(RunObserved(m, &how), 0);
    EXPECT_EQ(how, ProgramEnd::Reason::PoweredOff);
    EXPECT_EQ(m.state.schedule.polls, 2500u);
  }
}

TEST(HeadlessMachine, HoldConsumesTheNextKeyWhateverItsCount) {
  {
    Bound b{"ctrl-s,@1000,a,b", std::nullopt};
    EXPECT_EQ(Poll(b.program), "");  // "a" ended the hold and was consumed
    EXPECT_EQ(b.m.state.schedule.polls, 1u);
    for (int i = 2; i <= 1000; ++i) ASSERT_EQ(Poll(b.program), "") << i;
    EXPECT_EQ(Poll(b.program), "b");
  }
  {
    Bound b{"a,@2,ctrl-s,@50,b,c", std::nullopt};
    EXPECT_EQ(Poll(b.program), "a");
    EXPECT_EQ(Poll(b.program), "");
    EXPECT_EQ(Poll(b.program), "");  // the pause key comes with poll 3 and holds the next step
    for (int i = 4; i <= 50; ++i) ASSERT_EQ(Poll(b.program), "") << i;
    EXPECT_EQ(Poll(b.program), "c");
    EXPECT_EQ(b.m.state.schedule.polls, 51u);
  }
}

TEST(HeadlessMachine, BreakKeys) {
  for (const char* script : {"a,@5,stop", "a,@5,ctrl-c", "a,@5,ctrl-s,@9,ctrl-c,b", "a,@5,ctrl-s,@9,stop"}) {
    SCOPED_TRACE(script);
    Bound b{script, std::nullopt};
    EXPECT_EQ(Poll(b.program), "a");
    for (int i = 2; i <= 6; ++i) ASSERT_EQ(Poll(b.program), "") << i;
    EXPECT_EQ(EndOfPoll(b.program), ProgramEnd::Reason::Break);
    EXPECT_EQ(b.m.state.schedule.polls, 6u);
  }
}

TEST(HeadlessMachine, HoldWithNoKeyLeftPowersOff) {
  {
    Bound b{"ctrl-s", std::nullopt};
    EXPECT_EQ(EndOfPoll(b.program), ProgramEnd::Reason::PoweredOff);
    EXPECT_EQ(b.m.state.schedule.polls, 0u);
  }
  {
    Bound b{"a,@3,ctrl-s", std::nullopt};
    EXPECT_EQ(Poll(b.program), "a");
    for (int i = 2; i <= 4; ++i) ASSERT_EQ(Poll(b.program), "") << i;
    EXPECT_EQ(EndOfPoll(b.program), ProgramEnd::Reason::PoweredOff);
    EXPECT_EQ(b.m.state.schedule.polls, 4u);
  }
}

TEST(HeadlessMachine, WholeProgramHolds) {
  struct Case {
    const char* script;
    ProgramEnd::Reason reason;
    std::uint64_t polls;
  };
  const Case cases[] = {
      {"0,@100,ctrl-s", ProgramEnd::Reason::PoweredOff, 101},
      // The hold ends at once with the next key, far as its count is.
      {"0,@100,ctrl-s,@100000,x", ProgramEnd::Reason::PoweredOff, 300},
      {"0,@100,ctrl-s,@200,ctrl-c", ProgramEnd::Reason::Break, 101},
      {"0,@100,stop", ProgramEnd::Reason::Break, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    HeadlessMachine m{MachineSettings{true, TimeOfDay{12, 0, 0, 0}, ParseKeyScript(c.script).keys, 300}};
    ProgramEnd::Reason how = ProgramEnd::Reason::Ended;
    RunObserved(m, &how);
    EXPECT_EQ(how, c.reason);
    EXPECT_EQ(m.state.schedule.polls, c.polls);
  }
}

// Only a key could move the program on and none is left: waiting for ever
// would spin, so the machine powers off, unless a --polls limit ends it.
TEST(HeadlessMachine, WholeProgramThatCanOnlyWaitPowersOff) {
  struct Case {
    const char* name;
    const char* script;
    std::optional<std::uint64_t> polls;
    bool waitedOut;
  };
  const Case cases[] = {
      {"at the title", "", std::nullopt, true},
      {"at the quit prompt", "0,@1000,esc", std::nullopt, true},
      {"in a hold", "0,@1000,ctrl-s", std::nullopt, true},
      {"a hold, whatever the limit", "0,@1000,ctrl-s", 50000, true},
      {"at the title, up to the limit", "", 50000, false},
      {"at the prompt, up to the limit", "0,@1000,esc", 50000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessMachine m{MachineSettings{true, TimeOfDay{12, 0, 0, 0}, ParseKeyScript(c.script).keys, c.polls}};
    ProgramEnd::Reason how = ProgramEnd::Reason::Ended;
    EXPECT_EQ(RunObserved(m, &how), 0);
    EXPECT_EQ(how, ProgramEnd::Reason::PoweredOff);
    EXPECT_EQ(m.waitedOut(), c.waitedOut);
    if (c.waitedOut) {
      // Within two visits of the machine after the last key.
      EXPECT_LT(m.state.schedule.polls, 1000u + 3 * kServiceInterval);
    } else {
      EXPECT_EQ(m.state.schedule.polls, *c.polls);
    }
  }
}

// A machine powered on again runs as a new one would, whatever the run
// before it left behind: a hold, a grown key buffer, a prompt, eight colours.
TEST(HeadlessMachine, RestartRunsAsANewMachine) {
  HeadlessMachine reused{MachineSettings{false, TimeOfDay{1, 2, 3, 4}, ParseKeyScript("0,@50,ctrl-s").keys, 3000}};
  RunObserved(reused);
  std::string many = "1";
  for (int i = 0; i < 200; ++i) many += ",up";
  for (const std::string& script : {many + ",@2000,esc", std::string("0,@100,right,@900,esc,@950,enter")}) {
    SCOPED_TRACE(script);
    const MachineSettings settings{true, TimeOfDay{12, 0, 0, 0}, ParseKeyScript(script).keys, 5000};
    reused.restart(settings);
    ProgramEnd::Reason reusedHow = ProgramEnd::Reason::PoweredOff, freshHow = ProgramEnd::Reason::PoweredOff;
    RunObserved(reused, &reusedHow);
    HeadlessMachine fresh{settings};
    RunObserved(fresh, &freshHow);
    EXPECT_EQ(reusedHow, freshHow);
    EXPECT_EQ(reused.state.schedule.polls, fresh.state.schedule.polls);
    EXPECT_EQ(reused.state.display.pages[0], fresh.state.display.pages[0]);
    EXPECT_EQ(reused.state.display.changes, fresh.state.display.changes);
    EXPECT_EQ(
        std::memcmp(reused.state.display.palette, fresh.state.display.palette, sizeof fresh.state.display.palette), 0);
    EXPECT_EQ(reused.state.input.keys.count, fresh.state.input.keys.count);
    // The record too: the clock it read, its keys, the power-off at the
    // limit, the colours, none of them the run before's.
    EXPECT_EQ(KeyFileText(reused.record()), KeyFileText(fresh.record()));
  }
}

TEST(HeadlessMachine, LastCountsNeverWrapRound) {
  // A key or an end due after 2^64 - 1 polls must not make every poll call
  // the machine.
  Bound b{"a,@18446744073709551615,b", UINT64_MAX};
  EXPECT_EQ(Poll(b.program), "a");
  EXPECT_EQ(b.m.state.schedule.pollAttention, UINT64_MAX);
}

}  // namespace

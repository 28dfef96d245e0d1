// The program as a value: a run keeps all its state in its Program, so two
// runs in one process share nothing, and its view tells observers what it
// is doing.
#include "app/program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_flow.h"
#include "automaton/random.h"
#include "screen/compose.h"
#include "services/scripted/headless_machine.h"
#include "support/program_harness.h"

namespace {

// One run, and what an observer saw of it every `every` polls: the screen as
// a person sees it (a hash of the composed picture) and the program's phase.
struct RunCase {
  const char* name;
  const char* script;
  TimeOfDay clock;
  bool sixteenColour;
  std::uint64_t polls, every;
};

struct Seen {
  const ScriptedMachine* machine = nullptr;
  std::vector<std::uint32_t> rgb = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
  std::vector<std::uint64_t> screens;
  std::vector<ProgramPhase> phases;
  ProgramPhase endPhase = ProgramPhase::Title;
};

std::uint64_t ScreenHash(const MachineState& state, std::vector<std::uint32_t>& rgb) {
  ComposeScreen(state, rgb.data());
  std::uint64_t h = 1469598103934665603u;  // FNV-1a
  for (const std::uint32_t p : rgb) h = (h ^ p) * 1099511628211u;
  return h;
}

bool Look(void* user, const MachineState& state, std::uint64_t) {
  Seen& seen = *static_cast<Seen*>(user);
  seen.screens.push_back(ScreenHash(state, seen.rgb));
  seen.phases.push_back(seen.machine->program().phase());
  return true;
}

Seen RunAndWatch(const RunCase& c, const std::vector<ScriptKey>& keys) {
  Seen seen;
  MachineSettings settings{c.sixteenColour, c.clock, keys, c.polls};
  settings.observe.frames = PollFrames{Look, &seen, c.every};
  HeadlessMachine m(std::move(settings));
  seen.machine = &m;
  Program program(m);
  RunObserved(m, program);
  seen.screens.push_back(ScreenHash(m.state, seen.rgb));
  seen.endPhase = m.program().phase();
  return seen;
}

// Two different runs, each alone and then both at once on two threads:
// every screen each shows is the one it shows alone.
TEST(ProgramThreads, TwoRunsSideBySideShowTheScreensEachShowsAlone) {
  const RunCase a{"large board", "0,@3000,right,@6000,up,@9000,esc,@9100,esc", {12, 34, 56, 78}, true, 30000, 500};
  const RunCase b{"small board, eight colours", "1,@2000,down,@7000,right", {0, 0, 0, 0}, false, 30000, 500};
  const std::vector<ScriptKey> keysA = harness::Keys(a.script), keysB = harness::Keys(b.script);
  const Seen aloneA = RunAndWatch(a, keysA), aloneB = RunAndWatch(b, keysB);
  ASSERT_EQ(aloneA.screens.size(), aloneB.screens.size());
  ASSERT_NE(aloneA.screens.back(), aloneB.screens.back()) << "the two runs are to differ";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    Seen togetherA, togetherB;
    std::thread first([&] { togetherA = RunAndWatch(a, keysA); });
    std::thread second([&] { togetherB = RunAndWatch(b, keysB); });
    first.join();
    second.join();
    EXPECT_TRUE(togetherA.screens == aloneA.screens) << a.name;
    EXPECT_TRUE(togetherB.screens == aloneB.screens) << b.name;
  }
}

// The phase an observer reads at the polls of a run, one entry for each
// change of phase, and the phase once the run is over.
TEST(ProgramView, PhaseFollowsTheRun) {
  const struct {
    const char* script;
    std::vector<ProgramPhase> phases;
  } cases[] = {
      {"", {ProgramPhase::Title}},
      {"1", {ProgramPhase::Title, ProgramPhase::Board}},
      {"0,@50,esc,@60,esc,@70,esc",
       {ProgramPhase::Title, ProgramPhase::Board, ProgramPhase::QuitPrompt, ProgramPhase::Board,
        ProgramPhase::QuitPrompt}},
      {"1,@50,esc,@60,enter", {ProgramPhase::Title, ProgramPhase::Board, ProgramPhase::QuitPrompt}},
      {"1,@50,ctrl-s,@60,a,@70,esc", {ProgramPhase::Title, ProgramPhase::Board, ProgramPhase::QuitPrompt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Seen seen = RunAndWatch(RunCase{"", c.script, {12, 34, 56, 78}, true, 200, 1}, harness::Keys(c.script));
    std::vector<ProgramPhase> changes;
    for (const ProgramPhase p : seen.phases)
      if (changes.empty() || changes.back() != p) changes.push_back(p);
    EXPECT_TRUE(changes == c.phases) << "changes of phase: " << changes.size();
    EXPECT_EQ(seen.endPhase, ProgramPhase::Ended);
  }
}

// The view reads the program in place: the random state and the numbers
// drawn are the generator's own, two a pass on the running board.
TEST(ProgramView, RandomStateAndDrawsAreTheGenerators) {
  harness::BoundMachine bound;
  Program& program = bound.program;
  const ProgramView view(bound.program);
  ASSERT_TRUE(view.loaded());
  EXPECT_EQ(view.randomState(), kRandomLoadState);
  EXPECT_EQ(view.randomDraws(), 0u);
  for (int i = 1; i <= 5; ++i) {
    NextRandom(program);
    EXPECT_EQ(view.randomState(), program.randomState);
    EXPECT_EQ(view.randomDraws(), static_cast<std::uint64_t>(i));
  }
  // A whole run: its state is the seeded one advanced once for every number
  // counted, and each of its 1000 passes drew two at least.
  const harness::Run run = harness::RunScript("1", 1000);
  const std::uint64_t draws = run.view().randomDraws();
  EXPECT_GE(draws, 2000u);
  harness::BoundMachine fresh;
  ReseedRandom(fresh.program, static_cast<double>(SecondsSinceMidnight(fresh.program)));
  std::uint32_t state = fresh.program.randomState;
  for (std::uint64_t i = 0; i < draws; ++i) state = (state * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
  EXPECT_EQ(run.view().randomState(), state);
}

// The observers see a program only from the run that hands them its view:
// a program created on the machine is not named to it, and a run with a
// program of its own takes the view away with it.
TEST(ProgramView, EmptyUntilTheRunHandsItOver) {
  EXPECT_FALSE(ProgramView().loaded());
  HeadlessMachine m(MachineSettings{});
  EXPECT_FALSE(m.program().loaded());
  {
    Program program(m);
    EXPECT_FALSE(m.program().loaded());
    RunObserved(m, program);
    ASSERT_TRUE(m.program().loaded());
    EXPECT_EQ(m.program().phase(), ProgramPhase::Ended);
    EXPECT_FALSE(m.program().hasGrid());
    EXPECT_FALSE(m.program().hasRuleWindow());
  }
  HeadlessMachine other(MachineSettings{});
  RunObserved(other);
  EXPECT_FALSE(other.program().loaded());
}

}  // namespace

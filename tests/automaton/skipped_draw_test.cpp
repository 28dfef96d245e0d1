// The update loop leaves out a disc's draw when the disc already shows the
// colour it would be drawn in. These hold it to the loop's drawing path,
// which draws every pick: a machine visited at every step of the program
// makes every pass take that path.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "automaton/grid.h"
#include "automaton/update_loop.h"
#include "board/cell.h"
#include "board/frame.h"
#include "screen/text.h"
#include "support/program_harness.h"

namespace {

// The headless machine's script and limit, but each visit asks for the
// next at the very next step. The runs here all have a --polls limit, so
// only a hold that nothing can release powers it off, as headless.
class EveryStepMachine final : public ScriptedMachine {
 public:
  explicit EveryStepMachine(MachineSettings settings) : ScriptedMachine(std::move(settings)) {}

 private:
  void visited() override { state.schedule.stepsUntilService = 1; }
  void waitInHold() override {
    if (!holdOver() && !typeScriptKeyInHold()) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
  }
  TimeOfDay localTime() override { return harness::kClock; }
};

std::uint64_t Hash(std::uint64_t h, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211u;  // FNV-1a
  return h;
}

// Both pages and the text screen.
std::uint64_t ScreenHash(const MachineState& s) {
  std::uint64_t h = 1469598103934665603u;
  for (const auto& page : s.display.pages) h = Hash(h, page.data(), page.size());
  return Hash(h, s.display.text, sizeof s.display.text);
}

bool Look(void* user, const MachineState& state, std::uint64_t) {
  static_cast<std::vector<std::uint64_t>*>(user)->push_back(ScreenHash(state));
  return true;
}

struct Seen {
  std::vector<std::uint64_t> screens;  // at every `every` polls, then at the end
  std::uint64_t polls = 0;
  ProgramEnd::Reason how = ProgramEnd::Reason::Ended;
};

template <typename M>
Seen Watch(bool sixteenColour, const std::vector<ScriptKey>& keys, std::uint64_t polls, std::uint64_t every) {
  Seen seen;
  MachineSettings settings{sixteenColour, harness::kClock, keys, polls};
  settings.observe.frames = PollFrames{Look, &seen.screens, every};
  M m(std::move(settings));
  RunObserved(m, &seen.how);
  seen.screens.push_back(ScreenHash(m.state));
  seen.polls = m.state.schedule.polls;
  return seen;
}

// A random script: the board's key, then keys at random polls, mostly
// arrows (so the window goes everywhere), now and then Esc and back, a hold
// (its releasing key comes at once: a hold stops the polls), a key the loop
// ignores; rarely a break, which ends the run.
std::string RandomScript(std::mt19937_64& random, std::uint64_t polls) {
  static const char* const kKeys[] = {"up",   "down",  "left", "right",   "up",      "down",
                                      "left", "right", "a",    "esc,esc", "ctrl-s,b"};
  std::string script = random() % 2 ? "0" : "1";
  std::uint64_t at = 0;
  for (;;) {
    at += 1 + random() % 40000;
    if (at >= polls) break;
    const bool breaks = random() % 50 == 0;
    script += ",@" + std::to_string(at) + "," + (breaks ? "stop" : kKeys[random() % std::size(kKeys)]);
  }
  return script;
}

// Long random runs on both boards and both colour capabilities: the screens
// at every 4999 polls and at the end, and how and where each run ended, are
// those of the drawing path.
TEST(SkippedDraws, LeaveEveryScreenAsDrawingDoes) {
  std::mt19937_64 random(20270103);
  for (int run = 0; run < 8; ++run) {
    const std::uint64_t polls = 200'000 + random() % 400'000;
    const bool sixteenColour = run % 4 != 3;
    const std::string script = RandomScript(random, polls);
    SCOPED_TRACE(testing::Message() << "run " << run << ": " << script);
    const std::vector<ScriptKey> keys = harness::Keys(script);
    const Seen skipping = Watch<HeadlessMachine>(sixteenColour, keys, polls, 4999);
    const Seen drawing = Watch<EveryStepMachine>(sixteenColour, keys, polls, 4999);
    EXPECT_EQ(skipping.polls, drawing.polls);
    EXPECT_EQ(skipping.how, drawing.how);
    ASSERT_EQ(skipping.screens.size(), drawing.screens.size());
    std::size_t first = 0;
    while (first < skipping.screens.size() && skipping.screens[first] == drawing.screens[first]) ++first;
    EXPECT_EQ(first, skipping.screens.size()) << "the screens part at frame " << first;
  }
}

// The board's discs as a screen that disagrees with the grid shows them:
// dead cells lit, live cells in a colour that is not their count, rings whose
// centre is dark; then the loop on it for `polls` polls.
template <typename M>
std::vector<std::uint8_t> LoopOnAScreenThatLies(std::int16_t n, std::uint64_t polls) {
  M m(MachineSettings{true, harness::kClock, {}, polls});
  Program program(m);
  m.watch(ProgramView(program));
  harness::SetUpBoard(program, n);
  SetTextColour(program.machine, 7);
  DrawBoard(program);
  SeedCentre(program);
  int k = 0;
  for (std::int16_t x = 0; x <= 2 * n; ++x)
    for (std::int16_t y = 0; y <= 2 * n; ++y) {
      if (!harness::OnBoard(n, x, y)) continue;
      switch (k++ % 5) {
        case 1: DrawCell(program, x, y, 3); break;
        case 2:
          program.cellGrid(x, y) = 1;
          DrawCell(program, x, y, 6);
          break;
        case 3: {
          const CellCentre centre = CentreOfCell(program, x, y);
          DrawCircle(program.machine, centre.x, centre.y, program.cellApothem - 1.0f, 2);
          break;
        }
        default: break;
      }
    }
  try {
    RunAutomaton(program);
  } catch (const ProgramEnd&) {
  }
  return m.state.display.pages[0];
}

// What the loop knows of the discs it reads from the screen, not from the
// grid: on a screen that disagrees with the grid it leaves out no draw that
// the drawing path makes.
TEST(SkippedDraws, KnowWhatTheScreenShowsNotWhatTheGridHolds) {
  for (const std::int16_t n : {std::int16_t{18}, std::int16_t{30}}) {
    SCOPED_TRACE(n);
    const std::vector<std::uint8_t> skipping = LoopOnAScreenThatLies<HeadlessMachine>(n, 40'000);
    const std::vector<std::uint8_t> drawing = LoopOnAScreenThatLies<EveryStepMachine>(n, 40'000);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < skipping.size(); ++i) differing += skipping[i] != drawing[i];
    EXPECT_EQ(differing, 0u);
  }
}

}  // namespace

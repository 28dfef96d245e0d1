// The presenter that the window and the page share: when a frame is due,
// what it hands on, and that an upload of only what it hands on shows the
// very screen that a whole compose gives.
#include "services/present/presenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_flow.h"
#include "screen/compose.h"
#include "services/keys/key_script.h"
#include "services/scripted/scripted_machine.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

// The rectangles' pixels of `from` into `to`, as an upload takes them.
void Upload(const Pixels& from, Pixels& to, std::span<const ScreenRect> changed) {
  for (const ScreenRect& r : changed)
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) to[y * kScreenWidth + x] = from[y * kScreenWidth + x];
}

int Covered(std::span<const ScreenRect> changed) {
  int n = 0;
  for (const ScreenRect& r : changed) n += (r.right - r.left + 1) * (r.bottom - r.top + 1);
  return n;
}

// A black screen with one text cell that the test writes as the services
// would: the cell, the count of changes and the changed area.
class PresenterTest : public ::testing::Test {
 protected:
  MachineState state{true};
  Presenter presenter;

  PresenterTest() {
    state.display.colourMode = 3;
    for (auto& row : state.display.text)
      for (TextCell& cell : row) cell = TextCell{' ', 7, 0};
  }

  void Write(int row, int column, std::uint16_t code, std::uint8_t attribute) {
    state.display.text[row][column] = TextCell{code, attribute, 0};
    ++state.display.changes;
    Widen(state.display.changed.cells, column, row, column, row);
  }

  Pixels Whole(BlinkPhase blink) const {
    Pixels whole(kScreenWidth * kScreenHeight);
    ComposeScreen(state, whole.data(), blink);
    return whole;
  }
};

TEST_F(PresenterTest, TheFirstFrameIsWholeAndHandsOnOnlyWhatIsNotBlack) {
  Write(3, 10, 'A', 7);
  EXPECT_TRUE(FramePending(presenter, state, 0)) << "a new picture is exposed";
  const ComposedFrame first = ComposeFrame(presenter, state, 0);
  EXPECT_TRUE(first.whole);
  EXPECT_EQ(presenter.frame, Whole(BlinkPhase::Shown));
  ASSERT_EQ(first.changed.size(), 1u) << "the tile of the letter; the rest is black as a new upload is";
  EXPECT_EQ(first.changed[0], (ScreenRect{80, 48, 95, 63}));
  EXPECT_FALSE(FramePending(presenter, state, 1));
  const ComposedFrame again = ComposeFrame(presenter, state, 1);
  EXPECT_FALSE(again.whole);
  EXPECT_TRUE(again.changed.empty());

  presenter.exposed = true;
  EXPECT_TRUE(FramePending(presenter, state, 2)) << "exposed again";
  EXPECT_TRUE(ComposeFrame(presenter, state, 2).whole);
}

TEST_F(PresenterTest, AfterForgetShownEveryComposedTileIsHandedOn) {
  ForgetShown(presenter);
  const ComposedFrame first = ComposeFrame(presenter, state, 0);
  EXPECT_EQ(Covered(first.changed), kScreenWidth * kScreenHeight) << "black tiles too";
  EXPECT_EQ(presenter.frame, Whole(BlinkPhase::Shown));
  EXPECT_TRUE(ComposeFrame(presenter, state, 1).changed.empty());
}

TEST_F(PresenterTest, ACellDrawnAgainAsItWasIsDueButHandsOnNothing) {
  Write(24, 79, 'Z', 2);
  ComposeFrame(presenter, state, 0);
  Write(24, 79, 'Z', 2);
  EXPECT_TRUE(FramePending(presenter, state, 1)) << "the services changed the screen";
  EXPECT_TRUE(ComposeFrame(presenter, state, 1).changed.empty());
  Write(24, 79, 'Y', 2);
  const ComposedFrame changed = ComposeFrame(presenter, state, 2);
  ASSERT_EQ(changed.changed.size(), 1u);
  EXPECT_EQ(changed.changed[0], (ScreenRect{624, 384, 639, 399}));
  EXPECT_EQ(presenter.frame, Whole(BlinkPhase::Shown));
}

// The blink turns every 250 ms; a frame is due at a turn only while some
// text blinks, and then composes only the blinking cells.
TEST_F(PresenterTest, TheBlinksTurnsAreDueOnlyWhileTextBlinks) {
  const struct {
    const char* what;
    std::uint16_t code;
    std::uint8_t attribute;
    bool blinks;
  } cases[] = {
      {"a letter", 'A', 7, false},
      {"a blinking letter", 'A', 7 | 16, true},
      {"a blinking space", ' ', 7 | 16, false},
      {"a blinking space in reverse video", ' ', 7 | 8 | 16, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    presenter = Presenter{};
    state.display.text[12][41] = TextCell{' ', 7, 0};
    state.display.changed = ChangedArea{};  // everything, as for a new machine
    Write(12, 40, c.code, c.attribute);
    ComposeFrame(presenter, state, 0);
    EXPECT_FALSE(FramePending(presenter, state, 249));
    EXPECT_EQ(FramePending(presenter, state, 250), c.blinks) << "the turn to hidden";
    if (c.blinks) {
      const ComposedFrame hidden = ComposeFrame(presenter, state, 250);
      EXPECT_EQ(hidden.blink, BlinkPhase::Hidden);
      ASSERT_EQ(hidden.changed.size(), 1u);
      EXPECT_EQ(hidden.changed[0], (ScreenRect{320, 192, 335, 207}));
    }
    EXPECT_FALSE(FramePending(presenter, state, 499));
    EXPECT_EQ(FramePending(presenter, state, 500), c.blinks) << "the turn back";
    // Whatever the turns did, a frame shows the screen at its own phase.
    Write(12, 41, 'B', 7 | 16);
    ComposeFrame(presenter, state, 760);
    EXPECT_EQ(presenter.frame, Whole(BlinkPhase::Hidden));
  }
}

TEST_F(PresenterTest, AWaitEndsJustPastTheBlinksNextTurn) {
  const struct {
    std::uint64_t now, longest, blinking, still;
  } cases[] = {
      {0, 1000, 251, 1000},   {1, 1000, 250, 1000},  {249, 1000, 2, 1000},
      {250, 1000, 251, 1000}, {1249, 1000, 2, 1000}, {0, 100, 100, 100},
  };
  Write(0, 0, 'A', 7);
  for (const auto& c : cases) EXPECT_EQ(WaitUntilBlinkTurns(state, c.now, c.longest), c.still) << c.now;
  Write(0, 0, 'A', 7 | 16);
  for (const auto& c : cases) EXPECT_EQ(WaitUntilBlinkTurns(state, c.now, c.longest), c.blinking) << c.now;
}

// A whole run presented as the front ends do: the changes gathered at every
// poll (paced) or only at the frames, the clock going on 100 ms a frame so
// that the blink turns every two or three, the frame composed only when
// FramePending says so, and an upload that starts black (the window's) or
// with nothing (the page's, ForgetShown) taking only the rectangles handed
// on. After every look it shows what a whole compose shows.
struct RunCase {
  const char* name;
  bool gatherEveryPoll;
  bool forget;
};

void PrintTo(const RunCase& run, std::ostream* os) { *os << run.name; }

class PresentingMachine final : public ScriptedMachine {
 public:
  PresentingMachine(MachineSettings settings, const RunCase& run)
      : ScriptedMachine(std::move(settings)),
        run_(run),
        upload_(kScreenWidth * kScreenHeight, run.forget ? 0xDEADBEEF : 0) {
    if (run.forget) ForgetShown(presenter_);
  }

  void visited() override {}
  void waitInHold() override {
    if (holdOver() || typeScriptKeyInHold()) return;
    throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
  }

  int looks = 0, frames = 0, wrongLooks = 0;

 private:
  static constexpr std::uint64_t kPollsPerLook = 41;

  std::uint64_t nextVisitPoll() const override { return state.schedule.polls + 1; }
  TimeOfDay localTime() override { return TimeOfDay{12, 0, 0, 0}; }
  void polled() override {
    if (run_.gatherEveryPoll) TakeChanges(presenter_, state);
    if (state.schedule.polls % kPollsPerLook != 0) return;
    const std::uint64_t now = 100 * static_cast<std::uint64_t>(looks++);
    if (FramePending(presenter_, state, now)) {
      Upload(presenter_.frame, upload_, ComposeFrame(presenter_, state, now).changed);
      ++frames;
    }
    ComposeScreen(state, whole_.data(), BlinkPhaseAt(now));
    if (upload_ != whole_ && ++wrongLooks <= 3) {
      std::size_t at = 0;
      while (upload_[at] == whole_[at]) ++at;
      ADD_FAILURE() << "look " << looks << " at poll " << state.schedule.polls << ": pixel (" << at % kScreenWidth
                    << "," << at / kScreenWidth << ") differs from a whole compose";
    }
  }

  RunCase run_;
  Presenter presenter_;
  Pixels upload_, whole_ = Pixels(kScreenWidth * kScreenHeight);
};

class PresentedRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(PresentedRun, MatchesCompose) {
  // The blinking title, the large board with the rule window moving, the
  // quit prompt's blinking text shown and taken away, and the small board
  // in eight colours.
  const struct {
    bool sixteenColour;
    const char* keys;
  } runs[] = {
      {true, "@3000,0,@9000,right,@12000,up,@15000,esc,@19000,esc,@22000,left,@25000,down"},
      {false, "@2000,1,@6000,right,right,@9000,esc,@12000,x,@13000,esc"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.keys);
    KeyScriptResult keys = ParseKeyScript(run.keys);
    ASSERT_EQ(keys.error, "");
    PresentingMachine m(MachineSettings{run.sixteenColour, TimeOfDay{12, 0, 0, 0}, std::move(keys.keys), 20000},
                        GetParam());
    RunObserved(m);
    EXPECT_GT(m.frames, 10);
    EXPECT_LT(m.frames, m.looks) << "some looks find nothing new";
    EXPECT_EQ(m.wrongLooks, 0) << "of " << m.looks;
  }
}

INSTANTIATE_TEST_SUITE_P(Presenter, PresentedRun,
                         ::testing::Values(RunCase{"GatheredAtFrames", false, false},
                                           RunCase{"GatheredAtEveryPoll", true, false},
                                           RunCase{"EveryPollOntoNothing", true, true}),
                         [](const ::testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

}  // namespace

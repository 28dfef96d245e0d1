// A host that composes only what changed, as the window and the page do,
// must show the very screen that a whole compose gives, at every frame.
#include "services/pace/screen_damage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/main_flow.h"
#include "screen/compose.h"
#include "services/keys/key_script.h"
#include "services/scripted/scripted_machine.h"

namespace {

bool Holds(const ScreenRect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// The rectangles cover the tiles that any added area touched, each once,
// and no other tile.
TEST(ScreenDamage, RectanglesCoverTheTouchedTilesOnce) {
  const std::vector<std::vector<ScreenRect>> cases = {
      {},
      {{0, 0, 0, 0}},
      {{15, 15, 16, 16}},
      {{100, 100, 130, 140}, {120, 90, 300, 101}, {-50, 390, 5, 900}},
      {{639, 0, 700, 399}, {0, 0, 639, 0}},
      {kAllPixels},
      {{40, 20, 41, 21}, {200, 20, 201, 21}, {40, 300, 201, 301}},
  };
  constexpr int kTile = ScreenDamage::kTile;
  for (const auto& added : cases) {
    SCOPED_TRACE(testing::Message() << added.size() << " areas");
    ScreenDamage damage;
    for (const ScreenRect& a : added) damage.add(a);
    EXPECT_EQ(damage.empty(), added.empty());
    const std::span<const ScreenRect> rects = damage.take();
    int wrong = 0;
    for (int ty = 0; ty < ScreenDamage::kRows; ++ty)
      for (int tx = 0; tx < ScreenDamage::kColumns; ++tx) {
        bool touched = false;
        for (const ScreenRect& a : added)
          touched |= a.left <= tx * kTile + kTile - 1 && a.right >= tx * kTile && a.top <= ty * kTile + kTile - 1 &&
                     a.bottom >= ty * kTile;
        int covers = 0;
        for (const ScreenRect& r : rects)
          covers += Holds(r, tx * kTile, ty * kTile) && Holds(r, tx * kTile + kTile - 1, ty * kTile + kTile - 1);
        wrong += covers != (touched ? 1 : 0);
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(damage.take().empty()) << "taking clears";
    EXPECT_TRUE(damage.empty());
  }
}

// A whole run whose screen is composed piece by piece as a host does it:
// the changed areas gathered at every poll or only at the frames, the blink
// turning every few frames, the blinking cells composed again when it turns,
// and only the tiles that look different taken into the frame.
class ComposingMachine final : public ScriptedMachine {
 public:
  ComposingMachine(MachineSettings settings, bool gatherEveryPoll)
      : ScriptedMachine(std::move(settings)), gatherEveryPoll_(gatherEveryPoll) {}

  void visited() override {}
  void waitInHold() override {
    if (holdOver() || typeScriptKeyInHold()) return;
    throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
  }

  int frames = 0, wrongFrames = 0;

 private:
  static constexpr std::uint64_t kPollsPerFrame = 41;

  std::uint64_t nextVisitPoll() const override { return state.schedule.polls + 1; }
  TimeOfDay localTime() override { return TimeOfDay{12, 0, 0, 0}; }
  void polled() override {
    if (gatherEveryPoll_) damage_.add(TakeChangedArea(state));
    if (state.schedule.polls % kPollsPerFrame != 0) return;
    const BlinkPhase blink = (frames / 3) % 2 == 0 ? BlinkPhase::Shown : BlinkPhase::Hidden;
    damage_.add(TakeChangedArea(state));
    if (blink != shownBlink_) damage_.add(CellPixels(BlinkingCells(state)));
    for (const ScreenRect& area : damage_.take()) {
      ComposeArea(state, next_.data(), blink, area);
      shownDamage_.addDiffering(next_.data(), frame_.data(), area);
    }
    shownDamage_.take();  // what a host would hand on
    shownBlink_ = blink;
    ComposeScreen(state, whole_.data(), blink);
    ++frames;
    if (frame_ != whole_ && ++wrongFrames <= 3) {
      std::size_t at = 0;
      while (frame_[at] == whole_[at]) ++at;
      ADD_FAILURE() << "frame " << frames << " at poll " << state.schedule.polls << ": pixel (" << at % kScreenWidth
                    << "," << at / kScreenWidth << ") differs from a whole compose";
    }
  }

  bool gatherEveryPoll_;
  ScreenDamage damage_, shownDamage_;
  BlinkPhase shownBlink_ = BlinkPhase::Shown;
  std::vector<std::uint32_t> frame_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight, 0xDEADBEEF);
  std::vector<std::uint32_t> next_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
  std::vector<std::uint32_t> whole_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
};

TEST(ScreenDamage, PartialComposesShowWhatAWholeComposeShows) {
  // The blinking title, both boards with the rule window moving, the quit
  // prompt's blinking text shown and taken away, eight colours after a
  // failed palette, and the end of the run.
  const struct {
    const char* what;
    bool sixteenColour;
    const char* keys;
  } runs[] = {
      {"the large board", true, "@3000,0,@9000,right,@12000,up,@15000,esc,@19000,esc,@22000,left,@25000,down"},
      {"the small board in eight colours", false, "@2000,1,@6000,right,right,@9000,esc,@12000,x,@13000,esc"},
      {"the quit prompt answered", true, "@1000,0,@5000,esc,@7000,enter"},
  };
  for (const auto& run : runs)
    for (const bool everyPoll : {false, true}) {
      SCOPED_TRACE(testing::Message() << run.what << (everyPoll ? ", gathered at every poll" : ", at frames"));
      KeyScriptResult keys = ParseKeyScript(run.keys);
      ASSERT_EQ(keys.error, "");
      ComposingMachine m(MachineSettings{run.sixteenColour, TimeOfDay{12, 0, 0, 0}, std::move(keys.keys), 20000},
                         everyPoll);
      RunObserved(m);
      EXPECT_GT(m.frames, 10);
      EXPECT_EQ(m.wrongFrames, 0) << "of " << m.frames;
    }
}

}  // namespace

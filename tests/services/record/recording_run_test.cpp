// Recordings of whole runs of the program, a frame every N polls as the
// headless machine will take them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_flow.h"
#include "screen/compose.h"
#include "screen/failure.h"
#include "screen/keyboard.h"
#include "services/record/gif_reader.h"
#include "services/record/gif_recorder.h"

namespace {

class RecordingMachine final : public Machine {
 public:
  RecordingMachine(char key, std::uint64_t polls, std::uint64_t every, OutputSink sink)
      : Machine(true), polls_(polls), every_(every) {
    TypeKey(state, KeyString::Char(key));
    state.schedule.pollAttention = every;
    StartGifRecording(rec, sink);
  }
  GifRecording rec;
  bool ok = true;

  void keyboardPolled() override {
    if (state.schedule.polls > polls_) {
      --state.schedule.polls;  // that poll was never answered
      throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
    }
    state.schedule.pollAttention = std::min(state.schedule.polls + every_, polls_ + 1);
    ok = RecordGifFrame(rec, state, BlinkPhase::Shown, HeadlessFrameMilliseconds(state.schedule.polls)) && ok;
  }
  // The screen at the end, held one interval.
  bool finish() {
    ok = RecordGifFrame(rec, state, BlinkPhase::Shown, HeadlessFrameMilliseconds(state.schedule.polls)) && ok;
    return FinishGifRecording(rec, HeadlessFrameMilliseconds(state.schedule.polls + every_)) && ok;
  }
  void service() override {}
  void waitForKey() override { throw ProgramEnd{ProgramEnd::Reason::PoweredOff}; }
  TimeOfDay timeOfDay() override { return TimeOfDay{12, 34, 56, 78}; }

 private:
  std::uint64_t polls_, every_;
};

// The last frame is the screen that a screenshot of the run shows; the
// frames follow the interval and the whole reads back with giflib.
TEST(RecordingRun, TheLastFrameIsTheScreenAtTheEnd) {
  struct Case {
    char key;
    std::uint64_t polls, every;
  };
  for (const Case c : {Case{'0', 60'000, 40}, Case{'1', 20'000, 1000}, Case{'0', 5'003, 7}}) {
    SCOPED_TRACE(testing::Message() << "board key " << c.key << ", " << c.polls << " polls, every " << c.every);
    gif_test::MemorySink out;
    RecordingMachine m(c.key, c.polls, c.every, out.sink());
    ASSERT_EQ(RunProgram(m), 0);
    ASSERT_EQ(m.state.schedule.polls, c.polls);
    ASSERT_TRUE(m.finish()) << m.rec.error;
    const gif_test::Gif gif = gif_test::Decode(out.bytes);
    ASSERT_TRUE(gif.ok) << gif.error;
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(kScreenWidth * kScreenHeight));
    ComposeScreen(m.state, screen.data());
    EXPECT_TRUE(gif.lastCanvas() == screen);
    // One frame per interval while the board grows (none repeated), the
    // last one held one interval too.
    const std::uint64_t intervals = c.polls / c.every + 1;
    EXPECT_LE(gif.frames.size(), intervals);
    // In real time whatever the interval, frames under 2 cs merged.
    EXPECT_EQ(gif.totalDelay(),
              static_cast<long>(
                  (HeadlessFrameMilliseconds(c.polls + c.every) - HeadlessFrameMilliseconds(c.every) + 5) / 10));
    for (const auto& f : gif.frames) EXPECT_GE(f.delay, 2);
    std::printf("%llu polls every %llu on board key %c: %zu frames, %zu bytes\n",
                static_cast<unsigned long long>(c.polls), static_cast<unsigned long long>(c.every), c.key,
                gif.frames.size(), out.bytes.size());
    if (c.key == '0' && c.polls == 60'000) {
      EXPECT_LT(out.bytes.size(), 5'000'000u);
    }
  }
}

}  // namespace
